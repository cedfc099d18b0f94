#include "DllSearch.h"
#include "ShellPreparation.h"
#include "modMain.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // Before anything loads a library by name.
    ConfineDllSearch(SystemDllSearchCalls());
    // The shell that starts the product at the end is reached while the run goes on. Without
    // COM the product is started directly, and the installation goes on.
    PrepareShellStart(SystemShellCalls);
    return static_cast<int>(RunSetup());
}
