// hook_target.exe: "the other process" of the hook library's tests. Its window thread owns
// the target window, whose own procedure answers probes with what it saw, and the control
// window, which answers the tests' queries (see HookTargetProtocol.h). It ends when killed,
// when the control window is closed, or after a few minutes at the latest.
#include "Layout.h"
#include "HookTargetProtocol.h"
#include "UniqueHandle.h"

#include <tlhelp32.h>

namespace {

// Bounds main's wait on the window thread: after five minutes main returns and the process ends,
// even if no test ever closed the control window.
constexpr DWORD LongestLife = 5 * 60 * 1000;
// Bounds each wait in HoldThreadNow and AwaitOtherThreads to ten seconds, so a test that never
// sets the release event, or a thread that never ends, stalls the window thread only that long.
constexpr DWORD LongestHold = 10 * 1000;

// Set by main before the window thread starts; AwaitOtherThreads skips it because main itself
// waits on the window thread and would never end first.
DWORD MainThreadId;
HWND TargetWindow;
// Only the window thread touches this, since TargetProc and ControlProc both run there.
LONG ProbesSeen;
// Both events are created by main before the window thread starts, named after this process's id
// so that the tests can open them.
UniqueKernelObject HeldEvent;
UniqueKernelObject ReleaseEvent;
// The procedure WatchForUndo found on the library's dialog; UndoWatchProc passes every message to
// it first.
WNDPROC LibraryDialogProc;

// Unicode, like the shell's own windows that the product subclasses.
LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (IsProbe(msg)) {
        // Counted before answering, so after n probes have reached this procedure QueryProbesSeen
        // answers n.
        ++ProbesSeen;
        return ProbeAnswer(msg, wParam, lParam);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT LibraryLoaded()
{
    return GetModuleHandleW(HookLibraryFile) != nullptr;
}

void AwaitOtherThreads()
{
    // The snapshot holds the threads of every process; the loop keeps only this process's, and a
    // thread started after the snapshot is not waited for.
    const UniqueFile threads(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL found = Thread32First(threads.Get(), &entry); found;
         found = Thread32Next(threads.Get(), &entry)) {
        // The window thread itself is skipped too: waiting on its own handle would only time out
        // after LongestHold.
        if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
            entry.th32ThreadID == MainThreadId || entry.th32ThreadID == GetCurrentThreadId())
            continue;
        const UniqueKernelObject thread(OpenThread(SYNCHRONIZE, FALSE, entry.th32ThreadID));
        WaitForSingleObject(thread.Get(), LongestHold);
    }
}

LRESULT DropHookReferenceNow()
{
    // FreeLibrary drops one reference; the answer then tells whether other references still keep
    // the library loaded.
    if (const HMODULE loaded = GetModuleHandleW(HookLibraryFile))
        FreeLibrary(loaded);
    return LibraryLoaded();
}

// Wraps the procedure of the library's dialog in this thread: right after the dialog has
// handled the undo, while the caller still waits for the answer, the thread takes a message.
LRESULT CALLBACK UndoWatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The dialog's procedure runs first, so the undo is handled; posting WM_NULL and removing it
    // with PeekMessage then makes this thread take a message, which runs any hook installed on it,
    // before the sender gets the result.
    const LRESULT result = CallWindowProcW(LibraryDialogProc, hwnd, msg, wParam, lParam);
    if (msg == LibraryUndoMessage) {
        PostMessageW(TargetWindow, WM_NULL, 0, 0);
        MSG taken;
        PeekMessageW(&taken, TargetWindow, WM_NULL, WM_NULL, PM_REMOVE);
    }
    return result;
}

LRESULT WatchForUndo()
{
    const HWND dialog = FindWindowW(L"#32770", L"$subcls$");
    // Without the dialog nothing is wrapped and the control window answers 0.
    if (!dialog)
        return 0;
    LibraryDialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UndoWatchProc)));
    return 1;
}

// The procedure SubclassOnTopNow found under OnTopProc, the library's or the window's own.
WNDPROC BeneathOnTop;
LONG OnTopCalls;

LRESULT CALLBACK OnTopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Counts every message passing through, whichever procedure lies beneath.
    ++OnTopCalls;
    return CallWindowProcW(BeneathOnTop, hwnd, msg, wParam, lParam);
}

LRESULT SubclassOnTopNow()
{
    BeneathOnTop = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(TargetWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnTopProc)));
    return 1;
}

LRESULT RestoreOnTopNow()
{
    // Puts back exactly what SubclassOnTopNow found, even if that was the library's procedure.
    SetWindowLongPtrW(TargetWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BeneathOnTop));
    return 1;
}

LRESULT HoldThreadNow()
{
    // The test waits for this event before it acts; from here until the release event is set or
    // LongestHold passes, the window thread takes no message. Tests post HoldThread, because a
    // sender would block here too.
    SetEvent(HeldEvent.Get());
    WaitForSingleObject(ReleaseEvent.Get(), LongestHold);
    return 0;
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case QueryOwnProcedure:
        // 1 while TargetProc is the window's procedure, 0 while anything else, the library's or
        // OnTopProc, is.
        return GetWindowLongPtrW(TargetWindow, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(TargetProc);
    case QueryProbesSeen:
        return ProbesSeen;
    case DropHookReference:
        return DropHookReferenceNow();
    case QueryLibraryLoaded:
        return LibraryLoaded();
    case QueryLibraryLoadedOnceOtherThreadsEnd:
        AwaitOtherThreads();
        return LibraryLoaded();
    case TakeMessageOnUndo:
        return WatchForUndo();
    case HoldThread:
        return HoldThreadNow();
    case SubclassOnTop:
        return SubclassOnTopNow();
    case RestoreOnTop:
        return RestoreOnTopNow();
    case QueryOnTopCalls:
        return OnTopCalls;
    // Closing the control window posts WM_QUIT, which ends WindowThread's loop and with it main's
    // wait.
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Each class name is registered once, by this call; the title is the class name, and the window is
// hidden because neither style passed in has WS_VISIBLE.
HWND CreateHiddenWindow(const wchar_t* className, WNDPROC procedure, DWORD style, DWORD exStyle)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(exStyle, className, className, style, 10, 10, 200, 100, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

DWORD WINAPI WindowThread(void*)
{
    TargetWindow = CreateHiddenWindow(TargetWindowClass, TargetProc, TargetInitialStyle,
                                      TargetInitialExStyle);
    const UniqueWindow target(TargetWindow);
    // The child's width and height come from TargetPartPlace: {5, 5, 45, 25} gives a 40 by 20
    // button at (5, 5); tests find it by class, so its handle is not kept.
    CreateWindowExW(0, TargetPartClass, L"Part", WS_CHILD | WS_VISIBLE, TargetPartPlace.left,
                    TargetPartPlace.top, TargetPartPlace.right - TargetPartPlace.left,
                    TargetPartPlace.bottom - TargetPartPlace.top, TargetWindow, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
    const UniqueWindow control(CreateHiddenWindow(ControlWindowClass, ControlProc, WS_OVERLAPPED, 0));
    MSG msg;
    // GetMessageW answers 0 on WM_QUIT and -1 on error; either ends the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

} // namespace

int main()
{
    // Events are named after this id, the same id the tests get from CreateProcessW and pass to
    // TargetHeldEventName.
    const DWORD self = GetCurrentProcessId();
    MainThreadId = GetCurrentThreadId();
    HeldEvent.Reset(CreateEventA(nullptr, FALSE, FALSE, TargetHeldEventName(self).c_str()));
    ReleaseEvent.Reset(CreateEventA(nullptr, FALSE, FALSE, TargetReleaseEventName(self).c_str()));
    // The windows live on this second thread, not on main's.
    const UniqueKernelObject thread(CreateThread(nullptr, 0, WindowThread, nullptr, 0, nullptr));
    // Returning from main ends the process along with any thread still running.
    WaitForSingleObject(thread.Get(), LongestLife);
    return 0;
}
