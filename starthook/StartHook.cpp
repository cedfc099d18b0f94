// The hook library lets one process act on a window of another: change its style bits, or
// subclass it and forward its messages to a callback in the calling process. A WH_GETMESSAGE
// hook on the window's thread brings the library into the target process; the caller then
// hands the target a channel (Channel.h) that only it can write, and two hidden dialogs do the
// rest, "$sbcb$" in the caller and "$subcls$" in the target.
//
// The target is usually the shell, the most trusted process of the desktop, so its half of the
// library trusts nothing but its caller's channel, never waits on the caller for longer than a
// short bound, and gives the window back as it found it however the caller ends.
// Built without the C runtime: no static constructors, no library calls. The state of each
// half is therefore plain data whose handles are released by the step that ends their use.
#include "Channel.h"
#include "StartHook.h"
#include "StartHookResources.h"
#include "UniqueHandle.h"

namespace {

// Sent to "$subcls$": look whether the caller still wants the subclassing, give it up if not.
constexpr UINT MSG_UNSUBCLASS = WM_APP + 11;
// The longest the target waits on its caller for one forwarded message. A caller that takes
// longer (busy, stopped in a debugger, paged out) is not waited on at all for StallPause.
constexpr UINT ForwardBound = 200;
constexpr DWORD StallPause = 1000;
// How often the target looks whether its caller is still there.
constexpr UINT_PTR PartnerCheckTimer = 1;
constexpr UINT PartnerCheckInterval = 250;
// The longest the caller waits for the target to give the window back.
constexpr UINT UndoBound = 5000;
// How long the releasing thread waits for the target's thread per try.
constexpr UINT ReleaseConfirmBound = 1000;

// In the caller's process.
struct CallerRecord {
    HANDLE Section;
    ChannelRecord* Record;
    DWORD TargetThread;
    HWND CallbackDialog;
    SubClassCallback CallbackProc;
    LONG CallbackActive;
    LONG UseSend;
};

// In the target's process. What the channel said when it arrived is copied here, so that a
// caller can change only the live fields later.
struct TargetRecord {
    const ChannelRecord* Channel;
    HANDLE CallerProcess;
    DWORD CallerProcessId;
    HWND TargetWindow;
    HWND CallbackDialog;
    LONG ChildCount;
    ChildPlace Children[MaxChildPlaces];
    HWND SubclassDialog;
    WNDPROC OldWndProc;
    LONG LastPendingSerial;
    LONG Stalled;
    DWORD StalledSince;
    // Whether the library holds a reference on itself for the subclassing, whether the window
    // has been let go since, and how many calls of the library's procedures are under way on
    // this thread (an undo can arrive inside one, while it forwards).
    LONG HoldsLibrary;
    LONG LetGo;
    LONG CallsUnderWay;
};

HMODULE Module;
UINT ChannelMessageId;
CallerRecord Caller;
TargetRecord Target;

// Posted to the target's thread with the target's handle to the channel.
UINT ChannelMessage()
{
    if (!ChannelMessageId)
        ChannelMessageId = RegisterWindowMessageA("StartHook.Channel");
    return ChannelMessageId;
}

// ---- The caller's half ----

INT_PTR CALLBACK CallbackDlgProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!Caller.CallbackActive)
        return 0;
    Caller.CallbackProc(msg, wParam, lParam);
    return 1;
}

// The records below are plain data (no C runtime runs destructors here): these let go of what
// they hold, and leave them empty.
template <typename View>
void Unmap(View*& view)
{
    if (view)
        UnmapViewOfFile(view);
    view = nullptr;
}

void Close(HANDLE& handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

void CloseCallerChannel()
{
    Unmap(Caller.Record);
    Close(Caller.Section);
}

bool IsShown(HWND window)
{
    return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

RECT PlaceInParent(HWND child, HWND parent)
{
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// A child of the window, a window that it owns (a Start button can be either), or another
// window of its thread (a second monitor's taskbar and its Start button).
bool IsPartOf(HWND part, HWND window)
{
    const DWORD thread = GetWindowThreadProcessId(part, nullptr);
    return IsChild(window, part) || GetWindow(part, GW_OWNER) == window
        || (thread && thread == GetWindowThreadProcessId(window, nullptr));
}

bool Noted(const ChildPlace* parts, LONG count, HWND window)
{
    for (LONG i = 0; i < count; ++i) {
        if (parts[i].Window == window)
            return true;
    }
    return false;
}

bool OpenCallerChannel(HWND window, DWORD removeBits, DWORD addBits, LONG exStyle, LONG subclass)
{
    Caller.Section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(ChannelRecord), nullptr);
    if (Caller.Section)
        Caller.Record = static_cast<ChannelRecord*>(
            MapViewOfFile(Caller.Section, FILE_MAP_WRITE, 0, 0, sizeof(ChannelRecord)));
    if (!Caller.Record) {
        CloseCallerChannel();
        return false;
    }
    // A new section is all zeros.
    ChannelRecord& record = *Caller.Record;
    record.Magic = ChannelMagic;
    record.CallerProcessId = GetCurrentProcessId();
    record.TargetWindow = window;
    record.SubclassMode = subclass;
    record.ExStyleMode = exStyle;
    record.StyleRemove = removeBits;
    record.StyleAdd = addBits;
    record.Wanted = 1;
    record.UseSend = Caller.UseSend;
    return true;
}

// The target's own read-only handle to the channel; null when it cannot be made.
HANDLE ShareChannelWith(HANDLE targetProcess)
{
    HANDLE shared = nullptr;
    if (!targetProcess || !DuplicateHandle(GetCurrentProcess(), Caller.Section, targetProcess,
                                           &shared, FILE_MAP_READ, FALSE, 0))
        return nullptr;
    return shared;
}

// A handle made for the target that never reached it.
void TakeBackShared(HANDLE targetProcess, HANDLE shared)
{
    DuplicateHandle(targetProcess, shared, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
}

void CreateCallbackDialog(SubClassCallback callback)
{
    Caller.CallbackProc = callback;
    Caller.CallbackDialog =
        CreateDialogParamA(Module, MAKEINTRESOURCEA(CALLBACK_DIALOG_ID), nullptr, CallbackDlgProc, 0);
    Caller.Record->CallbackDialog = Caller.CallbackDialog;
    // Only now, so that the dialog's creation messages never reach the callback.
    Caller.CallbackActive = 1;
    Caller.Record->CallbackActive = 1;
}

HWND FindSubclassDialog(DWORD targetThread)
{
    HWND dialog = nullptr;
    while ((dialog = FindWindowExA(nullptr, dialog, "#32770", SUBCLASS_DIALOG_CAPTION))) {
        if (GetWindowThreadProcessId(dialog, nullptr) == targetThread)
            return dialog;
    }
    return nullptr;
}

// The hook goes before the undo message: a hook that has not acted yet would otherwise take
// the window over after its caller has let it go.
LONG UndoSubclassing()
{
    const HHOOK hook = Caller.Record->HookHandle;
    const LONG unhooked = hook ? UnhookWindowsHookEx(hook) : 0;
    const HWND dialog = FindSubclassDialog(Caller.TargetThread);
    if (!dialog)
        return 0;
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(dialog, MSG_UNSUBCLASS, 0, 0, SMTO_NORMAL, UndoBound, &answer);
    return unhooked;
}

// Ends all forwarding to this caller; the callback is never called from here on. The target
// learns it from the channel, and gives the window back at once when asked, or by itself.
LONG EndForwarding()
{
    Caller.CallbackActive = 0;
    LONG result = 0;
    if (Caller.Record) {
        Caller.Record->CallbackActive = 0;
        Caller.Record->Wanted = 0;
        result = UndoSubclassing();
        CloseCallerChannel();
    }
    if (IsWindow(Caller.CallbackDialog))
        DestroyWindow(Caller.CallbackDialog);
    Caller.CallbackDialog = nullptr;
    return result;
}

// ---- The target's half ----

bool RunsThroughLibrary();
LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Waits until the target's thread has taken a message again, then gives back the library's
// reference and ends this thread in the system's code. The target's thread decided the release
// inside one of the library's procedures and still has to return out of it; it answers a sent
// message only in its own message loop or in a wait of the system's, which it can reach only
// after that return: no call of the library's procedures was under way below the one that
// decided (CallsUnderWay was 0), none of them waits for messages on the way out, and the
// window no longer runs through the library. A hook installed since holds a reference of its
// own. Without the window to ask, the reference stays and with it the library, which is safe.
DWORD WINAPI ReleaseLibrary(LPVOID window)
{
    DWORD_PTR answer = 0;
    while (!SendMessageTimeoutA(static_cast<HWND>(window), WM_NULL, 0, 0, SMTO_NORMAL,
                                ReleaseConfirmBound, &answer)) {
        if (!IsWindow(static_cast<HWND>(window)))
            ExitThread(0);
    }
    FreeLibraryAndExitThread(Module, 0);
}

// Gives back the library's reference on itself once the window has been let go and no call of
// the library's procedures is under way on this thread.
void ReleaseLetGoLibrary()
{
    if (!Target.LetGo || Target.CallsUnderWay)
        return;
    Target.LetGo = 0;
    if (!Target.HoldsLibrary)
        return;
    const UniqueKernelObject releaser(
        CreateThread(nullptr, 0, ReleaseLibrary, Target.TargetWindow, 0, nullptr));
    // Without the thread the reference stays: the library then stays loaded, which is safe.
    if (releaser)
        Target.HoldsLibrary = 0;
}

// Once the target's window procedure points into this library, the library must outlive the
// hook: the system may unload it from this process when the hook goes (the caller ends or is
// killed), and the window's next message would then run code that is gone. A counted
// reference keeps it loaded until the window is let go.
void HoldLibrary()
{
    Target.LetGo = 0;
    HMODULE held;
    if (!Target.HoldsLibrary &&
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(Module), &held))
        Target.HoldsLibrary = 1;
}

// The callback dialog is still a window of the caller's process: a window that went belongs to
// no process, and its handle, used again, to another.
bool CallbackDialogIsCallers()
{
    DWORD owner = 0;
    return GetWindowThreadProcessId(Target.CallbackDialog, &owner) &&
           owner == Target.CallerProcessId;
}

bool CallerAlive()
{
    // A caller that this process may not open (one at a higher integrity level) is known by its
    // callback dialog alone.
    if (Target.CallerProcess && WaitForSingleObject(Target.CallerProcess, 0) != WAIT_TIMEOUT)
        return false;
    return !Target.CallbackDialog || CallbackDialogIsCallers();
}

bool CallerWantsWindow()
{
    return Target.Channel && Target.Channel->Wanted && CallerAlive();
}

// Adds the channel's parts to the ones the target holds, each as it was first noted: a caller
// that comes while an earlier one's subclassing still stands finds the parts as the earlier one
// left them.
void TakeParts(const ChannelRecord& channel)
{
    const LONG noted = channel.ChildCount;
    const LONG count = noted < MaxChildPlaces ? noted : MaxChildPlaces;
    for (LONG i = 0; i < count && Target.ChildCount < MaxChildPlaces; ++i) {
        if (!Noted(Target.Children, Target.ChildCount, channel.Children[i].Window))
            Target.Children[Target.ChildCount++] = channel.Children[i];
    }
}

// Puts the parts that the caller changed back as it found them: shown where they were shown,
// and a child moved back into its place where it kept its size (one whose size changed was laid
// out anew by its own program since, and keeps its new place).
void RestoreParts()
{
    if (Target.Channel)
        TakeParts(*Target.Channel);
    for (LONG i = 0; i < Target.ChildCount; ++i) {
        const ChildPlace& part = Target.Children[i];
        if (!IsPartOf(part.Window, Target.TargetWindow))
            continue;
        const RECT now = PlaceInParent(part.Window, Target.TargetWindow);
        const bool sameSize = now.right - now.left == part.Place.right - part.Place.left &&
                              now.bottom - now.top == part.Place.bottom - part.Place.top;
        if (IsChild(Target.TargetWindow, part.Window) && sameSize &&
            (now.left != part.Place.left || now.top != part.Place.top))
            SetWindowPos(part.Window, nullptr, part.Place.left, part.Place.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (part.Visible && !IsShown(part.Window))
            ShowWindow(part.Window, SW_SHOWNA);
    }
    Target.ChildCount = 0;
}

void CloseTargetChannel()
{
    Unmap(Target.Channel);
    Close(Target.CallerProcess);
    Target.CallbackDialog = nullptr;
}

// Ends the subclassing in the target's thread, whether its caller asked or is gone.
void GiveBack()
{
    if (Target.SubclassDialog) {
        KillTimer(Target.SubclassDialog, PartnerCheckTimer);
        DestroyWindow(Target.SubclassDialog);
        Target.SubclassDialog = nullptr;
    }
    RestoreParts();
    CloseTargetChannel();
    if (!Target.OldWndProc)
        return;
    // Another program that subclassed the window after the library passes its messages on to
    // the library's procedure, and may one day put that procedure back: it stays, passing
    // messages on, and the library stays with it for the life of this process.
    if (IsWindow(Target.TargetWindow) && !RunsThroughLibrary())
        return;
    if (IsWindow(Target.TargetWindow))
        SetWindowLongPtrA(Target.TargetWindow, GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(Target.OldWndProc));
    Target.OldWndProc = nullptr;
    Target.LetGo = 1;
    ReleaseLetGoLibrary();
}

INT_PTR CALLBACK SubclassDlgProc(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    const bool partnerCheck =
        msg == MSG_UNSUBCLASS || (msg == WM_TIMER && wParam == PartnerCheckTimer);
    if (!partnerCheck)
        return 0;
    // Anyone can send the undo message; only the channel says whether the caller means it.
    if (!CallerWantsWindow())
        GiveBack();
    return 1;
}

bool Stalled()
{
    if (Target.Stalled && GetTickCount() - Target.StalledSince >= StallPause)
        Target.Stalled = 0;
    return Target.Stalled != 0;
}

// Each message asks the system one thing only (whose the callback dialog is): the taskbar's
// messages come by the thousand, and the caller's end is looked for four times a second.
void Forward(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const ChannelRecord* channel = Target.Channel;
    if (!channel || !channel->CallbackActive || !channel->Wanted || !CallbackDialogIsCallers())
        return;
    if (!channel->UseSend || Stalled()) {
        SendNotifyMessageA(Target.CallbackDialog, msg, wParam, lParam);
        return;
    }
    // Messages sent to this thread meanwhile, such as an undo from within the callback, are
    // still handled: the undo makes no other thread wait on this one. A message that cannot
    // reach another process at all (one that carries a device context) fails at once, and
    // says nothing of the caller.
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutA(Target.CallbackDialog, msg, wParam, lParam,
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, ForwardBound, &ignored) &&
        GetLastError() == ERROR_TIMEOUT) {
        Target.Stalled = 1;
        Target.StalledSince = GetTickCount();
    }
}

LRESULT DeliverToOwnProcedure(WNDPROC ownProc, HWND hwnd, UINT msg, WPARAM wParam,
                              LPARAM lParam)
{
    if (!ownProc)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    // Read again after the forward: an undo from within the callback has closed the channel.
    const ChannelRecord* channel = Target.Channel;
    if (channel && channel->Wanted && channel->UseSend &&
        channel->PendingSerial != Target.LastPendingSerial) {
        Target.LastPendingSerial = channel->PendingSerial;
        return CallWindowProcA(ownProc, hwnd, channel->PendingMsg, channel->PendingWParam,
                               channel->PendingLParam);
    }
    return CallWindowProcA(ownProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SubclassWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ++Target.CallsUnderWay;
    // Taken before forwarding: an undo from within the callback clears it while this message
    // is still on its way, and the window's own procedure must still receive it.
    const WNDPROC ownProc = Target.OldWndProc;
    Forward(msg, wParam, lParam);
    const LRESULT result = DeliverToOwnProcedure(ownProc, hwnd, msg, wParam, lParam);
    --Target.CallsUnderWay;
    ReleaseLetGoLibrary();
    return result;
}

bool RunsThroughLibrary()
{
    return GetWindowLongPtrA(Target.TargetWindow, GWLP_WNDPROC) ==
           reinterpret_cast<LONG_PTR>(SubclassWndProc);
}

// Only a channel of this build, for a window of this very thread, from a caller whose callback
// dialog (if any) is its own and who still wants the window, is one.
bool IsChannelForThisThread(const ChannelRecord& channel)
{
    if (channel.Magic != ChannelMagic || !channel.Wanted ||
        channel.CallerProcessId == GetCurrentProcessId() ||
        GetWindowThreadProcessId(channel.TargetWindow, nullptr) != GetCurrentThreadId())
        return false;
    DWORD owner = 0;
    return !channel.CallbackDialog ||
           (GetWindowThreadProcessId(channel.CallbackDialog, &owner) &&
            owner == channel.CallerProcessId);
}

void TakeChannel(const ChannelRecord* channel)
{
    if (Target.Channel)
        TakeParts(*Target.Channel);
    CloseTargetChannel();
    Target.Channel = channel;
    Target.CallerProcessId = channel->CallerProcessId;
    Target.CallerProcess = OpenProcess(SYNCHRONIZE, FALSE, channel->CallerProcessId);
    Target.TargetWindow = channel->TargetWindow;
    Target.CallbackDialog = channel->CallbackDialog;
    Target.LastPendingSerial = 0;
    Target.Stalled = 0;
}

void SubclassTargetWindow(const ChannelRecord* channel)
{
    // One window per thread: another one of this thread goes back first.
    if (Target.OldWndProc && Target.TargetWindow != channel->TargetWindow)
        GiveBack();
    TakeChannel(channel);
    if (!Target.SubclassDialog) {
        Target.SubclassDialog = CreateDialogParamA(Module, MAKEINTRESOURCEA(SUBCLASS_DIALOG_ID),
                                                   nullptr, SubclassDlgProc, 0);
        SetTimer(Target.SubclassDialog, PartnerCheckTimer, PartnerCheckInterval, nullptr);
    }
    HoldLibrary();
    // A window that still runs through the library (left beneath another program's subclass)
    // is not subclassed twice: its forwarding would call itself.
    if (Target.OldWndProc)
        return;
    Target.OldWndProc =
        reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Target.TargetWindow, GWLP_WNDPROC));
    SetWindowLongPtrA(Target.TargetWindow, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(SubclassWndProc));
}

void ChangeTargetStyle(const ChannelRecord* channel)
{
    const int index = channel->ExStyleMode ? GWL_EXSTYLE : GWL_STYLE;
    const DWORD current = GetWindowLongA(channel->TargetWindow, index);
    SetWindowLongA(channel->TargetWindow, index,
                   (current & ~channel->StyleRemove) | channel->StyleAdd);
    UnhookWindowsHookEx(channel->HookHandle);
    UnmapViewOfFile(channel);
}

void AttachChannel(HANDLE shared)
{
    const auto* channel = static_cast<const ChannelRecord*>(
        MapViewOfFile(shared, FILE_MAP_READ, 0, 0, sizeof(ChannelRecord)));
    // Not a section, or not a channel: the handle may be one of this process's own, so it is
    // left alone.
    if (!channel)
        return;
    if (!IsChannelForThisThread(*channel)) {
        UnmapViewOfFile(channel);
        return;
    }
    // The caller made this handle for the target; the view keeps the section.
    CloseHandle(shared);
    if (channel->SubclassMode)
        SubclassTargetWindow(channel);
    else
        ChangeTargetStyle(channel);
}

// Runs on the target window's thread each time it takes a message from its queue.
LRESULT CALLBACK GetMsgHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    ++Target.CallsUnderWay;
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        if (!msg->hwnd && msg->message == ChannelMessage()) {
            // Neither the thread's own loop nor an older hook of this library sees it again.
            msg->message = WM_NULL;
            AttachChannel(reinterpret_cast<HANDLE>(msg->wParam));
        }
    }
    const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
    --Target.CallsUnderWay;
    ReleaseLetGoLibrary();
    return result;
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Module = instance;
    else if (reason == DLL_PROCESS_DETACH && (Caller.Record || Caller.CallbackDialog))
        EndForwarding();
    return TRUE;
}

LONG __stdcall SetParams(UINT msg, WPARAM wParam, LPARAM lParam)
{
    ChannelRecord* record = Caller.Record;
    if (!record)
        return 0;
    record->PendingMsg = msg;
    record->PendingWParam = wParam;
    record->PendingLParam = lParam;
    InterlockedIncrement(&record->PendingSerial);
    return 1;
}

LONG __stdcall SubClass(HWND hWnd, SubClassCallback callback, DWORD removeBits, DWORD addBits,
                        LONG exStyle, LONG subclass)
{
    if (!hWnd)
        return EndForwarding();
    if (!IsWindow(hWnd))
        return 0;
    DWORD targetProcessId = 0;
    const DWORD thread = GetWindowThreadProcessId(hWnd, &targetProcessId);
    if (thread == GetCurrentThreadId())
        return 2;
    // One subclassing per caller: an earlier one ends first.
    EndForwarding();
    if (!OpenCallerChannel(hWnd, removeBits, addBits, exStyle, subclass))
        return 0;
    Caller.TargetThread = thread;
    const UniqueKernelObject targetProcess(OpenProcess(PROCESS_DUP_HANDLE, FALSE, targetProcessId));
    const HANDLE shared = ShareChannelWith(targetProcess.Get());
    if (shared)
        Caller.Record->HookHandle =
            SetWindowsHookExA(WH_GETMESSAGE, GetMsgHookProc, Module, thread);
    if (!Caller.Record->HookHandle) {
        if (shared)
            TakeBackShared(targetProcess.Get(), shared);
        CloseCallerChannel();
        return 0;
    }
    if (callback)
        CreateCallbackDialog(callback);
    // Hands the channel over and wakes the target's thread, so that the hook acts at once.
    if (PostThreadMessageA(thread, ChannelMessage(), reinterpret_cast<WPARAM>(shared), 0))
        return 1;
    TakeBackShared(targetProcess.Get(), shared);
    EndForwarding();
    return 0;
}

LONG __stdcall NotePart(HWND part)
{
    ChannelRecord* record = Caller.Record;
    if (!record || !record->SubclassMode || !IsPartOf(part, record->TargetWindow))
        return 0;
    const LONG count = record->ChildCount;
    if (Noted(record->Children, count, part))
        return 1;
    if (count == MaxChildPlaces)
        return 0;
    ChildPlace& place = record->Children[count];
    place.Window = part;
    place.Visible = IsShown(part);
    place.Place = PlaceInParent(part, record->TargetWindow);
    // Only complete entries are counted: the target may read the record at any time.
    InterlockedIncrement(&record->ChildCount);
    return 1;
}

LONG __stdcall UseSendMessage(LONG flag)
{
    Caller.UseSend = flag == 1;
    if (Caller.Record)
        Caller.Record->UseSend = Caller.UseSend;
    return 1;
}
