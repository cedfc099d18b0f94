// Times the installer's two ways of starting a program, to show what its last step costs.
//   ShellStart PROGRAM FOLDER
//       waits for the desktop's shell, starts the program through it as the installer starts
//       the product, then directly, and prints the microseconds of each call
// Exits with 1 when there is no shell or either way does not start the program.
#include "BenchSupport.h"
#include "Launch.h"

#include <objbase.h>

#include <cstdio>

namespace {

long long TimeStart(bool (*start)(const std::wstring&, const std::wstring&),
                    const std::wstring& program, const std::wstring& folder)
{
    const LONGLONG begin = Ticks();
    return start(program, folder) ? Microseconds(Ticks() - begin) : -1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return Fail("usage: ShellStart PROGRAM FOLDER");
    if (!WaitForDesktop())
        return Fail("no taskbar");
    // The installer's apartment, so that the shell's calls go the same way as there.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const long long throughShell = TimeStart(SystemStarters.throughShell, argv[1], argv[2]);
    const long long direct = TimeStart(SystemStarters.direct, argv[1], argv[2]);
    if (SUCCEEDED(com))
        CoUninitialize();
    if (throughShell < 0 || direct < 0)
        return Fail("the program did not start");
    std::printf("%lld %lld\n", throughShell, direct);
    return 0;
}
