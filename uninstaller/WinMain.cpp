// KillMe.exe: removes the product from the folder that holds it, and its registry traces.
// Every step that fails is skipped and the next one runs; nothing is read from the registry
// about where the product lives. The exit code says whether it could (see Support.h).
#include "ModulePath.h"
#include "Support.h"

#include <windows.h>
#include <objbase.h>

namespace {

int RunUninstall()
{
    return Uninstall(OwnExePath(), RunningProductList(), StandardPassPacing, &AskToShutDownLumek);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Without COM no running copy can be seen, and the removal goes on at once.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = RunUninstall();
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}
