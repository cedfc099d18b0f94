// A stand-in for the shell's taskbar that times its own messages, to show what the product's
// synchronous forwarding adds to each.
//   TaskbarStandIn COUNT PRODUCT
//       shows a "Shell_TrayWnd" with a "Button" and a "ReBarWindow32" child, sends it COUNT
//       messages, starts the product and waits until the product has subclassed it, sends the
//       same COUNT again (each now forwarded to the product, which the taskbar waits for), then
//       the same COUNT to the product's orb window for scale, closes the product and prints
//       the microseconds of the three rounds.
// The messages come from the taskbar's own thread, as most of a taskbar's messages do, and
// no window acts on them: what the second round adds is the forwarding alone, and the third
// shows what one message to another process costs on this system.
// Exits with 1 when the product does not subclass it, or does not end, within half a minute.
#include "Layout.h"
#include "BenchSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const DWORD WaitLimitMs = 30000;
// Lets the product finish what follows the subclassing (the switch to synchronous
// forwarding, the first placement of its orb) before the second round.
const DWORD SettleMs = 500;
const int TaskbarHeight = 30;

LRESULT CALLBACK TaskbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterWindowClass(const char* name, WNDPROC procedure)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    return RegisterClassA(&windowClass) != 0;
}

HWND CreateChild(HWND parent, const char* className, const char* name, int left, int width)
{
    return CreateWindowExA(0, className, name, WS_CHILD | WS_VISIBLE, left, 0, width,
                           TaskbarHeight, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

// A taskbar along the bottom of the screen, named "" as the shell's is.
UniqueWindow CreateTaskbar()
{
    if (!RegisterWindowClass("Shell_TrayWnd", TaskbarProc)
        || !RegisterWindowClass("ReBarWindow32", DefWindowProcA))
        return UniqueWindow();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    UniqueWindow taskbar(CreateWindowExA(
        WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE, 0,
        GetSystemMetrics(SM_CYSCREEN) - TaskbarHeight, width, TaskbarHeight, nullptr, nullptr,
        GetModuleHandleA(nullptr), nullptr));
    if (taskbar && CreateChild(taskbar.Get(), "Button", "Start", 0, 58)
        && CreateChild(taskbar.Get(), "ReBarWindow32", "", 64, width - 64))
        return taskbar;
    return UniqueWindow();
}

// Handles this thread's messages (the product's hook and undo arrive through them) until
// done() holds or the time is up; the result is done()'s last value.
template <typename Condition>
bool PumpUntil(Condition done, DWORD limitMs)
{
    const ULONGLONG deadline = GetTickCount64() + limitMs;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10));
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
}

long long TimeMessages(HWND taskbar, int count)
{
    const LONGLONG start = Ticks();
    for (int sent = 0; sent < count; ++sent)
        SendMessageA(taskbar, WM_NULL, 0, 0);
    return Microseconds(Ticks() - start);
}

bool Subclassed(HWND taskbar)
{
    return GetWindowLongPtrA(taskbar, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(TaskbarProc);
}

// The orb's own way out, so that the product undoes its subclassing as it ends.
bool CloseProduct(HANDLE product, HWND orb)
{
    PostMessageA(orb, WM_CLOSE, 0, 0);
    return PumpUntil([product] { return WaitForSingleObject(product, 0) == WAIT_OBJECT_0; },
                     WaitLimitMs);
}

int FailWithProduct(HANDLE product, const char* what)
{
    TerminateProcess(product, 1);
    return Fail(what);
}

int Run(int count, const wchar_t* productPath)
{
    const UniqueWindow taskbar = CreateTaskbar();
    if (!taskbar)
        return Fail("no taskbar window");
    const long long plain = TimeMessages(taskbar.Get(), count);
    const UniqueKernelObject product = StartProgram(productPath);
    if (!product)
        return Fail("the product did not start");
    if (!PumpUntil([&taskbar] { return Subclassed(taskbar.Get()); }, WaitLimitMs))
        return FailWithProduct(product.Get(), "the product did not subclass the taskbar");
    PumpUntil([] { return false; }, SettleMs);
    const HWND orb = FindWindowA(OrbClassName, nullptr);
    if (!orb)
        return FailWithProduct(product.Get(), "no orb window");
    const long long forwarded = TimeMessages(taskbar.Get(), count);
    const long long toOrb = TimeMessages(orb, count);
    if (!CloseProduct(product.Get(), orb))
        return FailWithProduct(product.Get(), "the product did not end");
    std::printf("%lld %lld %lld\n", plain, forwarded, toOrb);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int count = argc == 3 ? _wtoi(argv[1]) : 0;
    if (count <= 0)
        return Fail("usage: TaskbarStandIn COUNT PRODUCT");
    return Run(count, argv[2]);
}
