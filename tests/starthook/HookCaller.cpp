// hook_caller.exe: a second caller process of the hook library, for the tests that need a
// caller other than the test driver. It subclasses the window of the running hook_target.exe
// in synchronous mode, then, by its first argument:
//   cycle         undoes the subclassing and checks that the window has its own procedure back;
//   hold EVENT    sets the named event and pumps messages until it is killed;
//   leave         ends without undoing, leaving the cleanup to the library's unload.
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
};

int Cycle(const HookLibrary& library, const TargetWindows& windows)
{
    if (!library.SubClass(nullptr, nullptr, 0, 0, 0, 0))
        return UndoFailed;
    return AskTarget(windows.Control, QueryOwnProcedure) == 1 ? Done : ProcedureNotRestored;
}

int Hold(const char* eventName)
{
    const UniqueKernelObject ready(OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName));
    if (!ready)
        return BadArguments;
    SetEvent(ready.Get());
    PumpUntil([] { return false; }, LongestHold);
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
    const TargetWindows windows = FindTargetWindows(0);
    if (!windows.Target)
        return NoTarget;
    if (!SubclassAndConfirm(library, windows))
        return SubclassFailed;
    if (std::strcmp(argv[1], "cycle") == 0)
        return Cycle(library, windows);
    if (std::strcmp(argv[1], "hold") == 0 && argc == 3)
        return Hold(argv[2]);
    if (std::strcmp(argv[1], "leave") == 0)
        return Done;
    return BadArguments;
}
