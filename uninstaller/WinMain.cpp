// KillMe.exe: removes the product from the folder that holds it, and its registry traces.
// Every step that fails is skipped and the next one runs; nothing is read from the registry
// about where the product lives.
#include "Layout.h"
#include "ModulePath.h"
#include "ProductKeys.h"
#include "Support.h"
#include "Text.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

namespace {

void RunUninstall()
{
    const std::wstring uninstallDir = OwnDirectory();
    const std::wstring ownExePath = OwnExePath();
    StopRunningCopies(RunningProductList(), ownExePath, StandardPassPacing, &AskToShutDownLumek);
    const std::wstring resources = uninstallDir + L"\\" + ResourcesFolder;
    DeleteFolderTree(resources);
    RemoveDirectoryW(resources.c_str());
    DeleteFileW((uninstallDir + L"\\" + ProductFile).c_str());
    DeleteFileW((uninstallDir + L"\\" + HookLibraryFile).c_str());
    SHDeleteValueA(HKEY_CURRENT_USER, ToAnsi(AutostartKey).c_str(),
                   ToAnsi(AutostartValueName).c_str());
    SHDeleteKeyA(HKEY_LOCAL_MACHINE, ToAnsi(std::wstring(UninstallKey) + L"\\").c_str());
    // Fails while the uninstaller runs, as Windows keeps a running program's file.
    DeleteFileW(ownExePath.c_str());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Without COM no running copy can be seen, and the removal goes on at once.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RunUninstall();
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}
