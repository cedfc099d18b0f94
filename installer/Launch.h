#pragma once
// Starting the installed product at the end of a run. The installer usually runs with
// administrator rights, which a process it creates would inherit: the product would then run
// elevated for the whole log-on, and the taskbar's process, which runs without those rights,
// could no longer send it messages. So the product is started the way the desktop shell
// starts programs, with the shell's rights, and directly only where the shell cannot be reached.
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
