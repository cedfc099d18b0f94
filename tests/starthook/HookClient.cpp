#include "HookClient.h"

#include "Layout.h"
#include "ModulePath.h"

#include <algorithm>

CallbackScript Script;

namespace {

HWND FindWindowOfProcess(const wchar_t* className, DWORD processId)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (processId == 0 || owner == processId)
            return window;
    }
    return nullptr;
}

// Messages sent to this thread, such as forwards to the callback, are handled while it waits.
LRESULT SendAndWait(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, msg, wParam, lParam, SMTO_NORMAL, PatientWait, &answer))
        return -1;
    return static_cast<LRESULT>(answer);
}

} // namespace

std::wstring HookLibraryPath()
{
    return OwnDirectory() + L"\\" + HookLibraryFile;
}

bool LoadHookLibrary(HookLibrary& library)
{
    return WinHook::LoadFromOwnDirectory(library);
}

TargetWindows FindTargetWindows(DWORD processId)
{
    TargetWindows windows;
    PumpUntil([&] {
        windows.Target = FindWindowOfProcess(TargetWindowClass, processId);
        windows.Control = FindWindowOfProcess(ControlWindowClass, processId);
        return windows.Target && windows.Control;
    });
    return windows;
}

LRESULT AskTarget(HWND control, ControlMessage query)
{
    return SendAndWait(control, query, 0, 0);
}

LRESULT SendProbe(HWND target, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendAndWait(target, msg, wParam, lParam);
}

void __stdcall RecordingCallback(UINT msg, WPARAM wParam, LPARAM lParam)
{
    ++Script.MessagesHeard;
    if (!IsProbe(msg))
        return;
    // The target's thread waits in the forward but still answers messages sent to it.
    Script.Heard.push_back({msg, wParam, lParam, AskTarget(Script.Control, QueryProbesSeen)});
    if (msg == Script.ReplaceProbe)
        Script.Library->SetParams(Script.ReplacementMsg, Script.ReplacementWParam,
                                  Script.ReplacementLParam);
    if (msg == Script.UndoOnProbe) {
        Script.Library->SubClass(nullptr, nullptr, 0, 0, 0, 0);
        Script.LoadedAfterUndo = AskTarget(Script.Control, QueryLibraryLoadedOnceOtherThreadsEnd);
    }
}

bool WasHeard(UINT msg)
{
    return std::any_of(Script.Heard.begin(), Script.Heard.end(),
                       [msg](const HeardProbe& heard) { return heard.Msg == msg; });
}

bool SubclassAndConfirm(const HookLibrary& library, const TargetWindows& windows)
{
    Script.Library = &library;
    Script.Control = windows.Control;
    if (!library.SubClass(windows.Target, RecordingCallback, 0, 0, 0, 1))
        return false;
    library.UseSendMessage(1);
    // The window may run through the library already, for an earlier caller: what tells that
    // the target has taken this request is a probe that this callback hears.
    constexpr UINT probe = FirstProbe + 1;
    return PumpUntil([&] {
        return SendProbe(windows.Target, probe, 2, 3) == ProbeAnswer(probe, 2, 3) &&
               WasHeard(probe);
    });
}
