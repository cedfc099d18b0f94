#include "ShellPreparation.h"

#include <objbase.h>

const ShellCalls SystemShellCalls = {&DesktopShell, &ShellExecuteThrough};

namespace {

struct Preparation {
    ShellCalls calls = SystemShellCalls;
    // Set once the program below is known.
    UniqueKernelObject programKnown;
    UniqueKernelObject thread;
    // Written before programKnown is set; read by the thread only after.
    std::wstring program;
    std::wstring folder;
    // Written by the thread before it ends.
    bool started = false;
};

Preparation Prepared;

// In the multithreaded apartment, whose calls into another process need neither a window nor a
// message loop: a single-threaded apartment would first start this process's windowing, which
// costs more than all the rest of the installer's own work.
DWORD WINAPI ReachShellThenStart(void*)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 0;
    {
        ComPtr<IShellDispatch2> shell = Prepared.calls.reach();
        // A failed wait means the process is ending: the program is not to be read.
        if (WaitForSingleObject(Prepared.programKnown.Get(), INFINITE) == WAIT_OBJECT_0) {
            if (!shell)
                shell = Prepared.calls.reach();
            Prepared.started =
                Prepared.calls.execute(shell.Get(), Prepared.program, Prepared.folder);
        }
    }
    CoUninitialize();
    return 0;
}

}  // namespace

void PrepareShellStart(const ShellCalls& calls)
{
    Prepared.calls = calls;
    Prepared.programKnown.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (Prepared.programKnown)
        Prepared.thread.Reset(CreateThread(nullptr, 0, ReachShellThenStart, nullptr, 0, nullptr));
}

bool StartThroughPreparedShell(const std::wstring& program, const std::wstring& folder)
{
    Prepared.program = program;
    Prepared.folder = folder;
    Prepared.started = false;
    SetEvent(Prepared.programKnown.Get());
    if (Prepared.thread) {
        WaitForSingleObject(Prepared.thread.Get(), INFINITE);
        Prepared.thread.Reset();
    } else {
        ReachShellThenStart(nullptr);
    }
    return Prepared.started;
}
