#include "DllSearch.h"
#include "modMain.h"

#include <windows.h>
#include <objbase.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Before anything loads a library by name.
    ConfineDllSearch(SystemDllSearchCalls());
    // Without COM the guard sees no running copies, the product is started directly, and the
    // installation goes on.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const SetupExit exit = RunSetup();
    if (SUCCEEDED(com))
        CoUninitialize();
    return static_cast<int>(exit);
}
