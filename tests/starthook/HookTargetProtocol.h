#pragma once
// How the tests talk to hook_target.exe, the process whose window the hook library works on.
// It owns two top-level windows on one thread (not its main one): the target window, which
// the library subclasses or restyles, and a control window, which answers the tests' queries
// and is never touched by the library.
#include <windows.h>

#include <string>

constexpr wchar_t TargetWindowClass[] = L"LumekHookTarget";
constexpr wchar_t ControlWindowClass[] = L"LumekHookControl";
constexpr DWORD TargetInitialStyle = WS_OVERLAPPEDWINDOW;
// The target window's one child, shown, at this place in the target's client area.
constexpr wchar_t TargetPartClass[] = L"Button";
constexpr RECT TargetPartPlace = {5, 5, 45, 25};
constexpr DWORD TargetInitialExStyle = WS_EX_ACCEPTFILES | WS_EX_CONTEXTHELP;

// Probes sent to the target window: its own procedure answers each one with what it saw,
// so a test can tell whether a message reached it unchanged or was replaced.
constexpr UINT FirstProbe = WM_APP + 0x100;
constexpr UINT LastProbe = WM_APP + 0x1FF;

constexpr bool IsProbe(UINT msg)
{
    return msg >= FirstProbe && msg <= LastProbe;
}

constexpr LRESULT ProbeAnswer(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return static_cast<LRESULT>(((msg - FirstProbe) << 24) | ((wParam & 0xFFF) << 12) |
                                (lParam & 0xFFF));
}

// Messages the control window answers.
enum ControlMessage : UINT {
    // 1 while the target window's procedure is its own, 0 while it is replaced.
    QueryOwnProcedure = WM_APP + 1,
    // How many probes the target window's own procedure has received so far.
    QueryProbesSeen,
    // Releases one reference to the hook library, as the system does once the hook that loaded
    // the library into this process is gone; answers 1 while the library is still loaded.
    DropHookReference,
    // 1 while the hook library is loaded in this process.
    QueryLibraryLoaded,
    // Waits for every thread of this process but its own two to end (such as one that releases
    // the library), then answers as QueryLibraryLoaded.
    QueryLibraryLoadedOnceOtherThreadsEnd,
    // While subclassed: from now on the target's thread takes a message from its queue right
    // after the library's dialog has handled the undo, before the caller hears that it was.
    TakeMessageOnUndo,
    // Posted: the target's thread sets the held event and waits for the release event, so a
    // test can act while the thread takes no message.
    HoldThread,
    // Another program's subclass on top of whatever procedure the target window has now,
    // passing every message on to it; answers 1.
    SubclassOnTop,
    // That program puts back the procedure it found; answers 1.
    RestoreOnTop,
    // How many messages the subclass on top has passed on.
    QueryOnTopCalls,
};

// The message by which the hook library undoes its subclassing in the target's thread.
constexpr UINT LibraryUndoMessage = WM_APP + 11;

// Events of one target process, named after its process id.
inline std::string TargetHeldEventName(DWORD targetProcessId)
{
    return "LumekHookTarget.Held." + std::to_string(targetProcessId);
}

inline std::string TargetReleaseEventName(DWORD targetProcessId)
{
    return "LumekHookTarget.Release." + std::to_string(targetProcessId);
}
