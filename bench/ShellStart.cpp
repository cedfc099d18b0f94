// Times the installer's ways of starting a program, to show what its last step costs.
//   ShellStart PROGRAM FOLDER
//       waits for the desktop's shell, then prints the microseconds of each step: reaching the
//       shell's automation object (which the installer does while it installs), the shell's
//       ShellExecute of the program on it (the installer's last step), and a direct start
// Exits with 1 when there is no shell or either way does not start the program.
#include "BenchSupport.h"
#include "Launch.h"

#include <objbase.h>

#include <cstdio>

namespace {

long long Since(LONGLONG begin) { return Microseconds(Ticks() - begin); }

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return Fail("usage: ShellStart PROGRAM FOLDER");
    if (!WaitForDesktop())
        return Fail("no taskbar");
    // The apartment of the installer's thread that reaches the shell, so that the shell's calls
    // go the same way as there.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    LONGLONG begin = Ticks();
    ComPtr<IShellDispatch2> shell = DesktopShell();
    const long long reach = Since(begin);
    begin = Ticks();
    const bool throughShell = ShellExecuteThrough(shell.Get(), argv[1], argv[2]);
    const long long execute = Since(begin);
    shell.Reset();
    begin = Ticks();
    const bool direct = SystemStarters.direct(argv[1], argv[2]);
    const long long directly = Since(begin);
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!throughShell || !direct)
        return Fail("the program did not start");
    std::printf("%lld %lld %lld\n", reach, execute, directly);
    return 0;
}
