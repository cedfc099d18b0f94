#pragma once
// Starting the installed product at the end of a run. The installer usually runs with
// administrator rights, which a process it creates would inherit: the product would then run
// elevated for the whole log-on, and the taskbar's process, which runs without those rights,
// could no longer send it messages. So the product is started the way the desktop shell
// starts programs, with the shell's rights, and directly only where the shell cannot be reached.
#include "ComOwners.h"

#include <shldisp.h>

#include <string>

// The ways to start a program with its folder as the working folder; each true when the
// program was started (or, for the shell, handed over to it).
struct ProgramStarters {
    bool (*throughShell)(const std::wstring& program, const std::wstring& folder);
    bool (*direct)(const std::wstring& program, const std::wstring& folder);
};

// The desktop shell's ShellExecute, and CreateProcessW. COM must be initialised.
extern const ProgramStarters SystemStarters;

// Starts the program through the shell, or directly when the shell does not take it; false
// when neither way starts it.
bool StartAsTheShellWould(const std::wstring& program, const std::wstring& folder,
                          const ProgramStarters& starters);

// The desktop shell's automation object, reached through the view of the desktop folder in the
// shell's process, so that what it starts runs with the shell's rights; empty where there is no
// such shell. A chain of calls into the shell's process. COM must be initialised.
ComPtr<IShellDispatch2> DesktopShell();

// Hands the program to the shell to start with its folder as the working folder; false when
// there is no shell or it could not start it.
bool ShellExecuteThrough(IShellDispatch2* shell, const std::wstring& program,
                         const std::wstring& folder);
