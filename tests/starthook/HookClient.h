#pragma once
// What a caller of the hook library needs in the tests: the library loaded as the product
// loads it, the target process's windows, a message pump with a bounded wait, and a callback
// that records what it hears and can act from within a forwarded message.
#include "HookTargetProtocol.h"
#include "UniqueHandle.h"
#include "WinHook.h"

#include <vector>

constexpr DWORD PatientWait = 10 * 1000;

// The hook library from the running program's own directory, loaded by the product's own
// loader.
using HookLibrary = WinHook::Library;

std::wstring HookLibraryPath();
// False when the library or one of its exports is missing.
bool LoadHookLibrary(HookLibrary& library);

struct TargetWindows {
    HWND Target = nullptr;
    HWND Control = nullptr;
};

// The windows of the running hook_target.exe with this process id (0: of any), waiting for
// them to appear; null windows when none appear in time.
TargetWindows FindTargetWindows(DWORD processId);

// A control window query (see HookTargetProtocol.h); -1 when the target does not answer.
LRESULT AskTarget(HWND control, ControlMessage query);
// Sends a probe to the target window: its answer, or -1 when it does not answer.
LRESULT SendProbe(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);

// Pumps this thread's messages until done() holds or the wait runs out; returns done().
template <typename Done>
bool PumpUntil(Done done, DWORD timeout = PatientWait)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeout)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    return true;
}

struct HeardProbe {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    // How many probes the target window's own procedure had received when the callback ran.
    LRESULT ProbesSeenByTarget;
};

// What RecordingCallback does, and what it heard; one per process.
struct CallbackScript {
    const HookLibrary* Library = nullptr;
    HWND Control = nullptr;
    // When this probe arrives: SetParams(Replacement...) from within the callback.
    UINT ReplaceProbe = 0;
    UINT ReplacementMsg = 0;
    WPARAM ReplacementWParam = 0;
    LPARAM ReplacementLParam = 0;
    // When this probe arrives: SubClass(0, ...) from within the callback, then ask the target
    // whether the library is still loaded there once its other threads have ended.
    UINT UndoOnProbe = 0;
    LRESULT LoadedAfterUndo = -1;
    std::vector<HeardProbe> Heard;
    // Every message heard, the callback dialog's own ones included.
    size_t MessagesHeard = 0;
};

extern CallbackScript Script;

// Counts every message, records each probe into Script.Heard and acts as Script says.
void __stdcall RecordingCallback(UINT msg, WPARAM wParam, LPARAM lParam);

bool WasHeard(UINT msg);

// Subclasses the target window in synchronous mode with RecordingCallback and checks that it
// took: the target's procedure is replaced and a probe reaches both the callback and the
// window's own procedure.
bool SubclassAndConfirm(const HookLibrary& library, const TargetWindows& windows);
