// hook_caller.exe: a second caller process of the hook library, for the tests that need a
// caller other than the test driver. It subclasses the window of the running hook_target.exe
// in synchronous mode, then, by its first argument:
//   cycle         undoes the subclassing and checks that the window has its own procedure back;
//   hold EVENT    sets the named event and pumps messages until it is killed;
//   leave         ends without undoing, leaving the cleanup to the library's unload;
//   hang EVENT    sets the named event and stops taking messages until it is killed, as a
//                 caller that hangs.
// Or, with "rogue" as its first argument, it subclasses nothing: it is another program that
// loads the library and tries to steer the target through it, as a program of another user or
// a sandboxed one could try: it calls the exports, hands the target's thread forged channels
// and asks the target's dialog to undo. "rogue taskbar" does that to the taskbar
// ("Shell_TrayWnd") instead of hook_target.exe's window.
// The exit code names the first step that failed (0: none).
#include "HookClient.h"

#include <cstring>

namespace {

constexpr DWORD LongestHold = 2 * 60 * 1000;

enum ExitCode : int {
    Done = 0,
    BadArguments,
    NoLibrary,
    NoTarget,
    SubclassFailed,
    UndoFailed,
    ProcedureNotRestored,
    RogueWasHeard,
};

int Cycle(const HookLibrary& library, const TargetWindows& windows)
{
    if (!library.SubClass(nullptr, nullptr, 0, 0, 0, 0))
        return UndoFailed;
    return AskTarget(windows.Control, QueryOwnProcedure) == 1 ? Done : ProcedureNotRestored;
}

// Sets the named event, then waits as it is told: taking messages, or not.
int Hold(const char* eventName, bool takeMessages)
{
    const UniqueKernelObject ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName));
    if (!ready)
        return BadArguments;
    SetEvent(ready.Get());
    if (takeMessages)
        PumpUntil([] { return false; }, LongestHold);
    else
        Sleep(LongestHold);
    return Done;
}

// Window handles, or a text in the library's own memory, where the target could be made to
// write or read.
constexpr LPARAM ForgedPointer = 0x41414141;
constexpr int ForgedHandles = 0x1000;

int Rogue(const HookLibrary& library, HWND target)
{
    if (library.SetParams(WM_SETTEXT, 0, ForgedPointer) != 0 ||
        library.SetParams(WM_GETTEXT, 64, reinterpret_cast<LPARAM>(library.Module.Get())) != 0)
        return RogueWasHeard;
    library.UseSendMessage(1);
    if (library.SubClass(nullptr, nullptr, 0, 0, 0, 0) != 0)
        return RogueWasHeard;
    const DWORD thread = GetWindowThreadProcessId(target, nullptr);
    const UINT channel = RegisterWindowMessageA("StartHook.Channel");
    for (int handle = 0; handle < ForgedHandles; handle += 4)
        PostThreadMessageA(thread, channel, static_cast<WPARAM>(handle), 0);
    for (HWND dialog = nullptr;
         (dialog = FindWindowExW(nullptr, dialog, L"#32770", L"$subcls$"));)
        SendMessageTimeoutW(dialog, LibraryUndoMessage, 0, 0, SMTO_NORMAL, PatientWait, nullptr);
    return Done;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return BadArguments;
    HookLibrary library;
    if (!LoadHookLibrary(library))
        return NoLibrary;
    if (std::strcmp(argv[1], "rogue") == 0 && argc == 3 && std::strcmp(argv[2], "taskbar") == 0) {
        const HWND taskbar = FindWindowA("Shell_TrayWnd", "");
        return taskbar ? Rogue(library, taskbar) : NoTarget;
    }
    const TargetWindows windows = FindTargetWindows(0);
    if (!windows.Target)
        return NoTarget;
    if (std::strcmp(argv[1], "rogue") == 0)
        return Rogue(library, windows.Target);
    if (!SubclassAndConfirm(library, windows))
        return SubclassFailed;
    if (std::strcmp(argv[1], "cycle") == 0)
        return Cycle(library, windows);
    if (std::strcmp(argv[1], "hold") == 0 && argc == 3)
        return Hold(argv[2], true);
    if (std::strcmp(argv[1], "hang") == 0 && argc == 3)
        return Hold(argv[2], false);
    if (std::strcmp(argv[1], "leave") == 0)
        return Done;
    return BadArguments;
}
