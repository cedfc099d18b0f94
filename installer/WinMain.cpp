#include "modMain.h"

#include <windows.h>
#include <objbase.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // The installer is usually run from a downloads folder, with administrator rights: no DLL
    // may come from the folder it runs in, so every later load looks in the system folder only.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Without COM the guard sees no running copies and the installation goes on.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const SetupExit exit = RunSetup();
    if (SUCCEEDED(com))
        CoUninitialize();
    return static_cast<int>(exit);
}
