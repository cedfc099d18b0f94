// The floor of the product's memory at rest: one window, GDI+ started, and the product's
// image loaded from where the product loads it (Resources\Flag.png beside the program) and
// kept for the program's life.
#include "GDIImage.h"
#include "Layout.h"
#include "ModulePath.h"
#include "OneWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const UniqueGdiplus gdiplus = StartGdiplus();
    const std::wstring path = OwnDirectory() + L"\\" + ResourcesFolder + L"\\" + ImageFile;
    GDIImage image;
    if (!gdiplus || image.CreateFromPath(path) != Gdiplus::Ok)
        return 1;
    if (!CreateOneWindow(instance))
        return 1;
    RunMessageLoop();
    return 0;
}
