#pragma once
// The desktop shell reached ahead of time. Reaching its automation object is a chain of calls
// into the shell's process, which can cost more than the rest of an installation; a thread of
// its own makes them while the guard and the extraction run, and only the final ShellExecute is
// left for the end of the run. The run keeps its order: nothing is started before the
// installation is complete, and the run's thread waits for that last call as it did when it
// made it itself.
#include "Launch.h"

// The two halves of a start through the shell.
struct ShellCalls {
    ComPtr<IShellDispatch2> (*reach)();
    bool (*execute)(IShellDispatch2* shell, const std::wstring& program,
                    const std::wstring& folder);
};

// DesktopShell and ShellExecuteThrough.
extern const ShellCalls SystemShellCalls;

// Starts the thread that reaches the shell and then waits for the program to start; the shell's
// calls are the only COM calls of the installer, and they all run there. A run that ends before
// it starts anything leaves the thread waiting; it ends with the process.
void PrepareShellStart(const ShellCalls& calls);

// Hands the program to the prepared thread and waits until the shell has taken it or not (true
// when it has; false as well where COM cannot be had). A shell that could not be reached ahead
// of time is tried once more then; where no thread could be made, this thread does it all.
bool StartThroughPreparedShell(const std::wstring& program, const std::wstring& folder);
