#include "OrbPicture.h"

using namespace Gdiplus::DllExports;

OrbState Orb;

namespace {

// The gap the taskbar's band area keeps to the right of the orb.
constexpr int BandGap = 16;

UniqueBitmap CreateStripBitmap(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows run bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    void* bits = nullptr;
    return UniqueBitmap(
        CreateDIBSection(Orb.ScreenDC.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

void DrawStrip(int width, int height)
{
    UniqueGdipGraphics graphics;
    GdipCreateFromHDC(Orb.MemoryDC.Get(), graphics.Put());
    GdipDrawImageRect(graphics.Get(), Orb.Strip.Image(), 0, 0, static_cast<Gdiplus::REAL>(width),
                      static_cast<Gdiplus::REAL>(height));
}

}  // namespace

StripLayout LayOutStrip(int stripWidth, int stripHeight)
{
    // A third of the strip, to the nearest whole row.
    const int frameHeight = (stripHeight + 1) / 3;
    StripLayout layout{};
    layout.OrbSize = {stripWidth, frameHeight};
    for (int frame = 0; frame < FrameCount; ++frame)
        layout.FrameOrigins[frame] = {0, frame * frameHeight};
    layout.BandLeft = stripWidth + BandGap;
    return layout;
}

void PrepareOrbImage()
{
    const int width = static_cast<int>(Orb.Strip.Width());
    const int height = static_cast<int>(Orb.Strip.Height());
    const StripLayout layout = LayOutStrip(width, height);
    Orb.BandLeft = layout.BandLeft;
    Orb.StripBitmap = CreateStripBitmap(width, height);
    Orb.MemoryDC.Reset(CreateCompatibleDC(Orb.ScreenDC.Get()));
    Orb.StripSelection = SelectInto(Orb.MemoryDC.Get(), Orb.StripBitmap.Get());
    DrawStrip(width, height);
    Orb.OrbSize = layout.OrbSize;
    for (int frame = 0; frame < FrameCount; ++frame)
        Orb.FrameOrigins[frame] = layout.FrameOrigins[frame];
    ShowFrame(RestFrame);
}

void ShowFrame(int frame)
{
    UpdateLayeredWindow(Orb.OrbWindow, Orb.ScreenDC.Get(), nullptr, &Orb.OrbSize,
                        Orb.MemoryDC.Get(), &Orb.FrameOrigins[frame], 0, &Orb.Blend, ULW_ALPHA);
}

void ReleaseOrbImage()
{
    Orb.Strip = GDIImage();
    Orb.StripSelection.Reset();
    Orb.StripBitmap.Reset();
    Orb.MemoryDC.Reset();
    Orb.ScreenDC.Reset();
}
