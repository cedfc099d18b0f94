// Times an installer from inside the prefix, and closes the product between runs.
//   OrbWatch launch INSTALLER WIDTH HEIGHT
//       waits for the shell's taskbar, starts the installer and prints two figures in
//       microseconds from its start: until the installer ended, and until the product's orb
//       was on screen (visible, drawn at the size of one frame, WIDTH x HEIGHT)
//   OrbWatch run PROGRAM
//       waits for the shell's taskbar as launch does, starts the program and prints the
//       microseconds from its start until it ended
//   OrbWatch close
//       waits for an orb, asks every orb to close and waits until none is left
// Exits with 1 when what it waits for does not come within a minute.
#include "Layout.h"
#include "BenchSupport.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// The orb window starts at 640 x 480; it takes the size of one frame with its first picture.
bool OrbOnScreen(int width, int height)
{
    const HWND orb = FindWindowA(OrbClassName, nullptr);
    RECT rect;
    return orb && IsWindowVisible(orb) && GetWindowRect(orb, &rect)
        && rect.right - rect.left == width && rect.bottom - rect.top == height;
}

// An orb of 0 x 0 is not waited for: the figure is the program's end alone.
int Launch(const wchar_t* program, int width, int height)
{
    // The product places its orb on the taskbar: the shell must be up before the clock starts.
    if (!WaitForDesktop())
        return Fail("no taskbar");
    const bool awaitOrb = width > 0 && height > 0;
    const LONGLONG start = Ticks();
    const UniqueKernelObject process = StartProgram(program);
    if (!process)
        return Fail("the program did not start");
    LONGLONG ended = 0;
    LONGLONG shown = 0;
    const bool seen = WaitUntil([&] {
        if (!ended && WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0)
            ended = Ticks();
        if (awaitOrb && !shown && OrbOnScreen(width, height))
            shown = Ticks();
        return ended && (shown || !awaitOrb);
    });
    if (!seen)
        return Fail(ended ? "no orb on screen" : "the program did not end");
    if (awaitOrb)
        std::printf("%lld %lld\n", Microseconds(ended - start), Microseconds(shown - start));
    else
        std::printf("%lld\n", Microseconds(ended - start));
    return 0;
}

BOOL CALLBACK AskToClose(HWND window, LPARAM)
{
    char className[sizeof OrbClassName + 1] = "";
    if (GetClassNameA(window, className, sizeof className) && std::strcmp(className, OrbClassName) == 0)
        PostMessageA(window, WM_CLOSE, 0, 0);
    return TRUE;
}

int CloseOrbs()
{
    if (!WaitUntil([] { return FindWindowA(OrbClassName, nullptr) != nullptr; }))
        return Fail("no orb to close");
    EnumWindows(AskToClose, 0);
    if (!WaitUntil([] { return FindWindowA(OrbClassName, nullptr) == nullptr; }))
        return Fail("the orb did not close");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 5 && std::wcscmp(argv[1], L"launch") == 0)
        return Launch(argv[2], _wtoi(argv[3]), _wtoi(argv[4]));
    if (argc == 3 && std::wcscmp(argv[1], L"run") == 0)
        return Launch(argv[2], 0, 0);
    if (argc == 2 && std::wcscmp(argv[1], L"close") == 0)
        return CloseOrbs();
    return Fail("usage: OrbWatch launch INSTALLER WIDTH HEIGHT | OrbWatch run PROGRAM"
                " | OrbWatch close");
}
