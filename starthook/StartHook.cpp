// The hook library lets one process act on a window of another: change its style bits, or
// subclass it and forward its messages to a callback in the calling process. A WH_GETMESSAGE
// hook on the window's thread brings the library into the target process; the two halves meet
// through SharedState and two hidden dialogs, "$sbcb$" in the caller and "$subcls$" in the
// target. Built without the C runtime: no static constructors, no library calls.
#include "SharedState.h"
#include "StartHook.h"
#include "UniqueHandle.h"

namespace {

// Sent to "$subcls$": restore the target's window procedure and destroy the dialog.
constexpr UINT MSG_UNSUBCLASS = WM_APP + 11;
constexpr WORD SubclassDialogId = 101;
constexpr WORD CallbackDialogId = 102;


// One copy in every process that loads the library.
struct LocalRecord {
    HMODULE ModuleHandle;
    DWORD OwnProcessId;
    LONG FirstHookCall;
    WNDPROC OldWndProc;
    SubClassCallback CallbackProc;
    // In the target's process: whether the library holds a reference on itself for the
    // subclassing, whether the window has been let go since, and how many calls of
    // SubclassWndProc are under way on the window's thread (an undo can arrive inside one,
    // while it forwards).
    LONG HoldsLibrary;
    LONG LetGo;
    LONG WindowCallsUnderWay;
};

SharedRecord SharedState __attribute__((section("Shared"), shared)) = {};
LocalRecord LocalState = {nullptr, 0, 1, nullptr, nullptr, 0, 0, 0};

INT_PTR CALLBACK CallbackDlgProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!SharedState.CallbackActive)
        return 0;
    LocalState.CallbackProc(msg, wParam, lParam);
    return 1;
}

// Gives back the library's reference on itself once the window has been let go and no call of
// its former procedure is still under way on this thread. The release runs on a thread of its
// own that starts at FreeLibrary itself: code of this library that released the last reference
// would return into code that is gone. FreeLibrary has the very type of a thread's start
// routine (one pointer-sized argument, the system's calling convention), and when it returns
// the thread ends in the system's own code; FreeLibraryAndExitThread would serve too, but a
// thread start passes it the module only, no exit code. This thread leaves the library as soon
// as CreateThread returns, while the new one first runs the start-up of every loaded library.
void ReleaseLetGoLibrary()
{
    if (!LocalState.LetGo || LocalState.WindowCallsUnderWay)
        return;
    LocalState.LetGo = 0;
    if (!LocalState.HoldsLibrary)
        return;
    const UniqueKernelObject releaser(CreateThread(
        nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(FreeLibrary), LocalState.ModuleHandle,
        0, nullptr));
    // Without the thread the reference stays: the library then stays loaded, which is safe.
    if (releaser)
        LocalState.HoldsLibrary = 0;
}

LRESULT ForwardAndDeliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taken before forwarding: a callback that undoes the subclassing clears OldWndProc while
    // this message is still on its way, and the window's own procedure must still receive it.
    const WNDPROC ownProc = LocalState.OldWndProc;
    if (SharedState.CallbackActive) {
        if (SharedState.UseSend)
            SendMessageA(SharedState.CallbackDialog, msg, wParam, lParam);
        else
            SendNotifyMessageA(SharedState.CallbackDialog, msg, wParam, lParam);
    }
    if (SharedState.PendingSet && SharedState.UseSend) {
        SharedState.PendingSet = 0;
        return CallWindowProcA(ownProc, hwnd, SharedState.PendingMsg, SharedState.PendingWParam,
                               SharedState.PendingLParam);
    }
    return CallWindowProcA(ownProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ++LocalState.WindowCallsUnderWay;
    const LRESULT result = ForwardAndDeliver(hwnd, msg, wParam, lParam);
    --LocalState.WindowCallsUnderWay;
    ReleaseLetGoLibrary();
    return result;
}

bool TargetRunsThroughLibrary()
{
    return GetWindowLongPtrA(SharedState.TargetWindow, GWLP_WNDPROC) ==
           reinterpret_cast<LONG_PTR>(SubclassWndProc);
}

INT_PTR CALLBACK SubclassDlgProc(HWND hwnd, UINT msg, WPARAM, LPARAM)
{
    if (msg != MSG_UNSUBCLASS)
        return 0;
    if (LocalState.OldWndProc && IsWindow(SharedState.TargetWindow)) {
        SetWindowLongPtrA(SharedState.TargetWindow, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(LocalState.OldWndProc));
        LocalState.OldWndProc = nullptr;
    }
    DestroyWindow(hwnd);
    SharedState.SubclassMode = 0;
    // Only a window that no longer runs through the library is let go: this process is then
    // ready to act on a later caller's hook, and the library may leave it. While the window
    // still does, a hook that acted again would subclass it twice, and its forwarding would
    // call itself.
    if (!TargetRunsThroughLibrary()) {
        LocalState.FirstHookCall = 1;
        LocalState.LetGo = 1;
        ReleaseLetGoLibrary();
    }
    return 1;
}

// Once the target's window procedure points into this library, the library must outlive the
// hook: the system may unload it from this process when the hook goes (the caller ends or is
// killed), and the window's next message would then run code that is gone. A counted
// reference keeps it loaded until the window is let go.
void HoldLibrary()
{
    HMODULE held;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(LocalState.ModuleHandle), &held))
        LocalState.HoldsLibrary = 1;
}

void SubclassTargetWindow()
{
    HoldLibrary();
    SharedState.SubclassDialog = CreateDialogParamA(
        LocalState.ModuleHandle, MAKEINTRESOURCEA(SubclassDialogId), nullptr, SubclassDlgProc, 0);
    LocalState.OldWndProc =
        reinterpret_cast<WNDPROC>(GetWindowLongPtrA(SharedState.TargetWindow, GWLP_WNDPROC));
    SetWindowLongPtrA(SharedState.TargetWindow, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(SubclassWndProc));
}

void ChangeTargetStyle()
{
    const int index = SharedState.ExStyleMode ? GWL_EXSTYLE : GWL_STYLE;
    const DWORD current = GetWindowLongA(SharedState.TargetWindow, index);
    SetWindowLongA(SharedState.TargetWindow, index,
                   (current & ~SharedState.StyleRemove) | SharedState.StyleAdd);
    UnhookWindowsHookEx(SharedState.HookHandle);
    SharedState.HookHandle = nullptr;
}

// Runs on the target window's thread each time it takes a message from its queue.
LRESULT CALLBACK GetMsgHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // A hook can outlive its request: a second caller's SubClass overwrites the shared handle
    // while the first hook stays installed. Once the request has been undone, which clears the
    // handle first, such a hook must not act on its fields.
    if (code >= 0 && LocalState.FirstHookCall && SharedState.HookHandle) {
        LocalState.FirstHookCall = 0;
        if (SharedState.SubclassMode)
            SubclassTargetWindow();
        else
            ChangeTargetStyle();
    }
    return CallNextHookEx(SharedState.HookHandle, code, wParam, lParam);
}

// The hook goes before the undo message: the target is ready to act on a hook call again as
// soon as it has handled that message, and the old hook, called in between, would make it act
// once more on this subclassing's fields. A hook that has not acted yet goes as well, or it
// would take the window over after its caller has let it go.
LONG UndoSubclassing()
{
    const HHOOK hook = SharedState.HookHandle;
    SharedState.HookHandle = nullptr;
    const LONG unhooked = hook ? UnhookWindowsHookEx(hook) : 0;
    if (!IsWindow(SharedState.SubclassDialog))
        return 0;
    SendMessageA(SharedState.SubclassDialog, MSG_UNSUBCLASS, 0, 0);
    return unhooked;
}

// Ends all forwarding to this caller; the callback is never called from here on.
LONG EndForwarding(bool undoSubclassing)
{
    SharedState.CallbackActive = 0;
    const LONG result = undoSubclassing ? UndoSubclassing() : 0;
    if (IsWindow(SharedState.CallbackDialog))
        DestroyWindow(SharedState.CallbackDialog);
    return result;
}

void CreateCallbackDialog(SubClassCallback callback)
{
    LocalState.CallbackProc = callback;
    SharedState.CallbackDialog = CreateDialogParamA(
        LocalState.ModuleHandle, MAKEINTRESOURCEA(CallbackDialogId), nullptr, CallbackDlgProc, 0);
    // Only now, so that the dialog's creation messages never reach the callback.
    SharedState.CallbackActive = 1;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        LocalState.ModuleHandle = instance;
        LocalState.OwnProcessId = GetCurrentProcessId();
    } else if (reason == DLL_PROCESS_DETACH &&
               LocalState.OwnProcessId == SharedState.CallerProcessId) {
        EndForwarding(SharedState.SubclassMode != 0);
    }
    return TRUE;
}

LONG __stdcall SetParams(UINT msg, WPARAM wParam, LPARAM lParam)
{
    SharedState.PendingMsg = msg;
    SharedState.PendingWParam = wParam;
    SharedState.PendingLParam = lParam;
    SharedState.PendingSet = 1;
    return 1;
}

LONG __stdcall SubClass(HWND hWnd, SubClassCallback callback, DWORD removeBits, DWORD addBits,
                        LONG exStyle, LONG subclass)
{
    if (!hWnd)
        return EndForwarding(true);
    if (!IsWindow(hWnd))
        return 0;
    SharedState.SubclassMode = subclass;
    SharedState.StyleRemove = removeBits;
    SharedState.StyleAdd = addBits;
    SharedState.TargetWindow = hWnd;
    SharedState.ExStyleMode = exStyle;
    LocalState.OldWndProc = nullptr;
    const DWORD thread = GetWindowThreadProcessId(hWnd, nullptr);
    SharedState.CallerProcessId = GetCurrentProcessId();
    if (thread == GetCurrentThreadId())
        return 2;
    SharedState.HookHandle =
        SetWindowsHookExA(WH_GETMESSAGE, GetMsgHookProc, LocalState.ModuleHandle, thread);
    if (!SharedState.HookHandle)
        return 0;
    if (callback)
        CreateCallbackDialog(callback);
    // Wakes the target's thread so that the hook acts at once.
    return PostThreadMessageA(thread, WM_NULL, 0, 0);
}

LONG __stdcall UseSendMessage(LONG flag)
{
    SharedState.UseSend = flag == 1;
    return 1;
}
