#include "OrbPicture.h"

#include <algorithm>
#include <cmath>

#include "DisplayScale.h"

using namespace Gdiplus::DllExports;


namespace {

// The gap the taskbar's band area keeps to the right of the orb.
constexpr int BandGap = 16;

using UniqueGdipAttributes = UniqueHandle<
    NullIsEmpty<Gdiplus::GpImageAttributes*, &GdipDisposeImageAttributes>>;

// A pixel counts as part of the ball from this alpha up.
constexpr BYTE HalfOpaque = 128;
constexpr int BytesPerPixel = 4;
// How often the frames are drawn smaller again where the ball as drawn still does not fit.
constexpr int RefitAttempts = 3;

bool SameSize(SIZE a, SIZE b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

// A 32-bit DIB section whose rows run bottom-up; its pixels in bits.
UniqueBitmap CreateStripBitmap(int width, int height, BYTE*& bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows run bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    void* pixels = nullptr;
    UniqueBitmap bitmap(
        CreateDIBSection(Orb.ScreenDC.Get(), &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
    bits = static_cast<BYTE*>(pixels);
    return bitmap;
}

// GDI+ draws straight into the section's pixels as premultiplied ARGB, which is what a layered
// window takes, and resamples in premultiplied space, so that no dark fringe grows round the
// ball. Each frame is drawn from its own part of the image, its edges mirrored rather than
// taken from the neighbouring frame; at the image's own size pixel for pixel.
void DrawFrames(BYTE* bits, SIZE frame, SIZE imageFrame)
{
    const int stride = frame.cx * BytesPerPixel;
    const int height = frame.cy * FrameCount;
    Gdiplus::GpBitmap* canvas = nullptr;
    // The section's top row is its last in memory.
    if (GdipCreateBitmapFromScan0(frame.cx, height, -stride, PixelFormat32bppPARGB,
                                  bits + (height - 1) * stride, &canvas) != Gdiplus::Ok)
        return;
    const UniqueGdipImage canvasOwner(canvas);
    UniqueGdipGraphics graphics;
    UniqueGdipAttributes edges;
    if (GdipGetImageGraphicsContext(canvas, graphics.Put()) != Gdiplus::Ok ||
        GdipCreateImageAttributes(edges.Put()) != Gdiplus::Ok)
        return;
    GdipSetInterpolationMode(graphics.Get(), SameSize(frame, imageFrame)
                                                 ? Gdiplus::InterpolationModeNearestNeighbor
                                                 : Gdiplus::InterpolationModeHighQualityBicubic);
    GdipSetPixelOffsetMode(graphics.Get(), Gdiplus::PixelOffsetModeHighQuality);
    GdipSetImageAttributesWrapMode(edges.Get(), Gdiplus::WrapModeTileFlipXY, 0, FALSE);
    for (int n = 0; n < FrameCount; ++n)
        GdipDrawImageRectRectI(graphics.Get(), Orb.Strip.Image(), 0, n * frame.cy, frame.cx,
                               frame.cy, 0, n * imageFrame.cy, imageFrame.cx, imageFrame.cy,
                               Gdiplus::UnitPixel, edges.Get(), nullptr, nullptr);
}

// The frames as the image has them.
StripLayout ImageLayout()
{
    return LayOutStrip(static_cast<int>(Orb.Strip.Width()), static_cast<int>(Orb.Strip.Height()));
}

// Draws the frames at that size into a new strip bitmap and measures the ball on them.
void DrawStripAt(OrbDrawing& drawing, SIZE frame)
{
    BYTE* bits = nullptr;
    UniqueBitmap bitmap = CreateStripBitmap(frame.cx, frame.cy * FrameCount, bits);
    if (!bitmap)
        return;
    if (!drawing.MemoryDC)
        drawing.MemoryDC.Reset(CreateCompatibleDC(Orb.ScreenDC.Get()));
    // The bitmap that goes must be out of the DC first.
    drawing.StripSelection.Reset();
    drawing.StripBitmap = std::move(bitmap);
    drawing.StripSelection = SelectInto(drawing.MemoryDC.Get(), drawing.StripBitmap.Get());
    DrawFrames(bits, frame, ImageLayout().OrbSize);
    const int stride = frame.cx * BytesPerPixel;
    drawing.Ball =
        OpaqueBox(bits + (frame.cy * FrameCount - 1) * stride, -stride, frame, FrameCount);
    const StripLayout layout = LayOutStrip(frame.cx, frame.cy * FrameCount);
    drawing.OrbSize = layout.OrbSize;
    for (int n = 0; n < FrameCount; ++n)
        drawing.FrameOrigins[n] = layout.FrameOrigins[n];
}

SIZE BallSize(const OrbDrawing& drawing)
{
    return {drawing.Ball.right - drawing.Ball.left, drawing.Ball.bottom - drawing.Ball.top};
}

// Redraws the frames at this scale of the image unless they are drawn at that size already.
void DrawAtScale(OrbDrawing& drawing, double scale)
{
    const SIZE frame = ScaledFrame(ImageLayout().OrbSize, scale);
    if (!SameSize(frame, drawing.OrbSize))
        DrawStripAt(drawing, frame);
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

SIZE ScaledFrame(SIZE frame, double scale)
{
    return {std::max(1L, std::lround(frame.cx * scale)),
            std::max(1L, std::lround(frame.cy * scale))};
}

RECT OpaqueBox(const BYTE* topRow, int stride, SIZE frame, int frames)
{
    RECT box{frame.cx, frame.cy, 0, 0};
    for (int row = 0; row < frame.cy * frames; ++row) {
        const BYTE* pixel = topRow + static_cast<ptrdiff_t>(row) * stride;
        const LONG y = row % frame.cy;
        for (LONG x = 0; x < frame.cx; ++x, pixel += BytesPerPixel) {
            if (pixel[3] < HalfOpaque)
                continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    }
    if (box.left >= box.right)
        return {};
    return box;
}

void PrepareOrbImage()
{
    Orb.ScreenDC.Reset(GetWindowDC(nullptr));
    const StripLayout image = ImageLayout();
    Orb.BandLeft = image.BandLeft;
    DrawStripAt(Orb, image.OrbSize);
    Orb.NaturalBall = BallSize(Orb);
    Orb.FittedRoom = {};
    Orb.FittedDpi = 0;
    ShowFrame(RestFrame);
}

void ShowFrame(OrbFrame frame)
{
    Orb.ShownFrame = frame;
    ShowFrameIn(Orb.OrbWindow, Orb, frame);
}

void ShowFrameIn(HWND orbWindow, const OrbDrawing& drawing, OrbFrame frame)
{
    if (!IsStripFrame(frame) || !drawing.MemoryDC)
        return;
    SIZE size = drawing.OrbSize;
    POINT origin = drawing.FrameOrigins[frame];
    UpdateLayeredWindow(orbWindow, Orb.ScreenDC.Get(), nullptr, &size, drawing.MemoryDC.Get(),
                        &origin, 0, &Orb.Blend, ULW_ALPHA);
}

double FitScale(SIZE ball, SIZE room)
{
    if (ball.cx <= 0 || ball.cy <= 0)
        return 1.0;
    const double across = static_cast<double>(room.cx) / ball.cx;
    const double down = static_cast<double>(room.cy) / ball.cy;
    return std::min({1.0, across, down});
}

bool FitDrawing(OrbDrawing& drawing, SIZE room, UINT dpi)
{
    // Nothing to draw before the image is there.
    if (!Orb.Strip.Image() || (SameSize(room, drawing.FittedRoom) && dpi == drawing.FittedDpi))
        return false;
    drawing.FittedRoom = room;
    drawing.FittedDpi = dpi;
    const bool limited = room.cx > 0 && room.cy > 0;
    const double display = ScaleOf(dpi);
    double scale = display;
    if (limited)
        scale *= FitScale(ScaledFrame(Orb.NaturalBall, display), room);
    DrawAtScale(drawing, scale);
    // Resampling spreads the ball's edge by a pixel or so.
    for (int attempt = 0;
         limited && attempt < RefitAttempts && FitScale(BallSize(drawing), room) < 1.0; ++attempt) {
        scale *= FitScale(BallSize(drawing), room);
        DrawAtScale(drawing, scale);
    }
    drawing.BandLeft = drawing.OrbSize.cx + PixelsAt(BandGap, dpi);
    return true;
}

void FitOrb(SIZE room, UINT dpi)
{
    if (FitDrawing(Orb, room, dpi))
        ShowFrame(Orb.ShownFrame);
}

void ReleaseOrbImage()
{
    Orb.Strip = GDIImage();
    Orb.StripSelection.Reset();
    Orb.StripBitmap.Reset();
    Orb.MemoryDC.Reset();
    Orb.ScreenDC.Reset();
}
