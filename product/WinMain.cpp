// The process entry of the product.
#include <windows.h>

#include "GDIImage.h"
#include "Layout.h"
#include "LumekMain.h"
#include "ModulePath.h"
#include "ShellTaskBar.h"
#include "Support.h"

void StartOrb()
{
    FindShellWindows();
    const UniqueGdiplus gdiplus = StartGdiplus();
    if (!gdiplus) {
        ShowMessage(nullptr, L"Error loading GDI+!", ProductTitle, MB_OK | MB_ICONHAND);
        return;
    }
    if (Orb.Strip.CreateFromPath(OwnDirectory() + L"\\" + ResourcesFolder + L"\\" + ImageFile) == Gdiplus::Ok)
        RunOrbWindow();
    else
        ShowMessage(nullptr, L"A problem occured when trying to load PNG resources", ProductTitle,
                    MB_ICONEXCLAMATION);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    // One orb per session: a second copy (an autostart and a start by hand, several
    // installers at once) ends before it shows or touches anything.
    UniqueKernelObject claim;
    if (!AnotherCopyRuns(InstanceMutexName, claim))
        StartOrb();
    return 0;
}
