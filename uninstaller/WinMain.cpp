// The uninstaller: removes the product from the folder that holds it, and its registry traces.
// Every step that fails is skipped and the next one runs; the registry is read only to tell
// whether its entries name this folder. The exit code says whether it could (see Support.h).
#include "ModulePath.h"
#include "Support.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return Uninstall(OwnExePath(), RunningProductList(), StandardPassPacing, &AskToShutDownLumek);
}
