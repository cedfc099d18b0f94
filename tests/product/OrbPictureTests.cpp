// The orb's picture: the ball found from the frames' alpha, and the frames drawn smaller, on
// the carried strip drawn by GDI+ into a real DIB section.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "GDIImage.h"
#include "OrbPicture.h"
#include "ScratchFolder.h"

std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Frames of 4 x 3 pixels stacked top to bottom, each pixel its alpha only.
std::vector<BYTE> PixelsOf(const std::vector<BYTE>& alphas)
{
    std::vector<BYTE> pixels(alphas.size() * 4, 0);
    for (size_t i = 0; i < alphas.size(); ++i)
        pixels[i * 4 + 3] = alphas[i];
    return pixels;
}

TEST(OrbBall, TheBoxOfThePixelsAtLeastHalfOpaqueInAnyFrame)
{
    const SIZE frame{4, 3};
    const struct {
        const char* name;
        std::vector<BYTE> alphas;  // two frames
        RECT box;
    } cases[] = {
        {"one pixel", {0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 1, 2, 2}},
        {"the frames together", {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, 0, 0,
                                 0, 0, 0, 128},
         {0, 0, 4, 3}},
        {"a faint glow is not the ball", {127, 127, 127, 127, 127, 200, 200, 127, 1, 1, 1, 1,
                                          /**/ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 1, 3, 2}},
        {"nothing opaque", std::vector<BYTE>(24, 100), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> pixels = PixelsOf(c.alphas);
        const RECT box = OpaqueBox(pixels.data(), frame.cx * 4, frame, 2);
        EXPECT_TRUE(SameRect(box, c.box)) << box;
        // The same rows stored bottom-up.
        std::vector<BYTE> flipped(pixels.size());
        const size_t row = frame.cx * 4;
        const size_t rows = pixels.size() / row;
        for (size_t r = 0; r < rows; ++r)
            std::copy_n(pixels.begin() + r * row, row, flipped.begin() + (rows - 1 - r) * row);
        const RECT flippedBox = OpaqueBox(flipped.data() + (rows - 1) * row,
                                          -static_cast<int>(row), frame, 2);
        EXPECT_TRUE(SameRect(flippedBox, c.box)) << flippedBox;
    }
}

TEST(OrbBall, ScaledFramesRoundToWholePixels)
{
    const struct {
        double scale;
        SIZE frame;
    } cases[] = {{1.0, {77, 88}}, {40.0 / 48, {64, 73}}, {0.5, {39, 44}}, {0.001, {1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const SIZE frame = ScaledFrame({77, 88}, c.scale);
        EXPECT_EQ(frame.cx, c.frame.cx);
        EXPECT_EQ(frame.cy, c.frame.cy);
    }
}

// The carried strip, drawn into the orb's own DIB section as the product draws it.
class CarriedStripTest : public testing::Test {
protected:
    void SetUp() override
    {
        gdiplus_ = StartGdiplus();
        ASSERT_TRUE(gdiplus_);
        ASSERT_EQ(Orb.Strip.CreateFromPath(WindowsPathOf(LUMEK_FLAG_PNG)), Gdiplus::Ok);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LumekPictureTestOrb";
        RegisterClassA(&windowClass);
        window_.Reset(CreateWindowExA(WS_EX_LAYERED, windowClass.lpszClassName, "", WS_POPUP, 0,
                                      0, 10, 10, nullptr, nullptr, windowClass.hInstance,
                                      nullptr));
        Orb.OrbWindow = window_.Get();
        PrepareOrbImage();
    }
    void TearDown() override
    {
        ReleaseOrbImage();
        Orb.OrbWindow = nullptr;
    }

    // How many pixels of the strip as drawn are brighter than their alpha lets a premultiplied
    // pixel be.
    static int NotPremultiplied()
    {
        DIBSECTION section{};
        GetObjectW(Orb.StripBitmap.Get(), sizeof(section), &section);
        const auto* pixel = static_cast<const RGBQUAD*>(section.dsBm.bmBits);
        const auto* end = pixel + section.dsBm.bmWidth * section.dsBm.bmHeight;
        int faulty = 0;
        for (; pixel != end; ++pixel)
            faulty += pixel->rgbRed > pixel->rgbReserved || pixel->rgbGreen > pixel->rgbReserved ||
                      pixel->rgbBlue > pixel->rgbReserved;
        return faulty;
    }

    UniqueGdiplus gdiplus_;
    UniqueWindow window_;
};

TEST_F(CarriedStripTest, TheBallIsFoundInTheImageAndShrinksWithTheFrames)
{
    EXPECT_EQ(Orb.OrbSize.cx, 77);
    EXPECT_EQ(Orb.OrbSize.cy, 88);
    EXPECT_TRUE(SameRect(Orb.Ball, {14, 3, 63, 51})) << Orb.Ball;
    EXPECT_EQ(Orb.NaturalBall.cx, 49);
    EXPECT_EQ(Orb.NaturalBall.cy, 48);

    // Room as on Windows 10's taskbar, 40 pixels high: the ball as drawn fits it, though
    // resampling spreads its edge, and is no smaller than it need be.
    ShowFrame(PressedFrame);
    FitOrb({55, 40}, 96);
    EXPECT_LE(Orb.OrbSize.cx, 64);
    EXPECT_GE(Orb.OrbSize.cx, 60);
    EXPECT_EQ(Orb.FrameOrigins[PressedFrame].y, 2 * Orb.OrbSize.cy);
    EXPECT_EQ(Orb.ShownFrame, PressedFrame) << "the frame that showed shows on";
    const LONG width = Orb.Ball.right - Orb.Ball.left;
    const LONG height = Orb.Ball.bottom - Orb.Ball.top;
    EXPECT_LE(height, 40) << Orb.Ball;
    EXPECT_GE(height, 38) << Orb.Ball;
    EXPECT_NEAR(width, 41, 2) << Orb.Ball;
    EXPECT_NEAR((Orb.Ball.left + Orb.Ball.right) / 2.0, Orb.OrbSize.cx / 2.0, 1.5) << Orb.Ball;
    EXPECT_EQ(NotPremultiplied(), 0);

    FitOrb({51, 48}, 96);
    EXPECT_EQ(Orb.OrbSize.cx, 77) << "room for the ball as it is (Windows 11's taskbar)";
    FitOrb({}, 96);
    EXPECT_EQ(Orb.OrbSize.cx, 77);
    EXPECT_TRUE(SameRect(Orb.Ball, {14, 3, 63, 51})) << Orb.Ball;
}

TEST_F(CarriedStripTest, DrawnOncePerScalingAtTheTaskbarMonitorsScaling)
{
    // Vista and 7 at 150 %: the frames at 1.5 times their size, the band area's room with them.
    FitOrb({}, 144);
    EXPECT_EQ(Orb.OrbSize.cx, 116);
    EXPECT_EQ(Orb.OrbSize.cy, 132);
    EXPECT_EQ(Orb.FrameOrigins[PressedFrame].y, 264);
    EXPECT_EQ(Orb.BandLeft, 116 + 24);
    EXPECT_NEAR(Orb.Ball.right - Orb.Ball.left, 49 * 1.5, 2) << Orb.Ball;
    EXPECT_EQ(NotPremultiplied(), 0);
    // The same scaling again draws nothing: the bitmap stays the one drawn.
    const HBITMAP drawn = Orb.StripBitmap.Get();
    FitOrb({}, 144);
    EXPECT_EQ(Orb.StripBitmap.Get(), drawn);

    // Windows 11 at 150 %: room for the ball at about that scaling, so it is drawn larger, to
    // within the pixel that resampling spreads its edge by.
    FitOrb({77, 72}, 144);
    EXPECT_GE(Orb.OrbSize.cx, 112);
    EXPECT_LE(Orb.OrbSize.cx, 116);
    EXPECT_LE(Orb.Ball.bottom - Orb.Ball.top, 72) << Orb.Ball;
    // Windows 10 at 150 %, 60 pixels high: at that scaling the ball would not fit.
    FitOrb({86, 60}, 144);
    EXPECT_LT(Orb.OrbSize.cx, 116);
    EXPECT_LE(Orb.Ball.bottom - Orb.Ball.top, 60) << Orb.Ball;
    EXPECT_GE(Orb.Ball.bottom - Orb.Ball.top, 57) << Orb.Ball;

    // Back on a monitor at 100 %.
    FitOrb({}, 96);
    EXPECT_EQ(Orb.OrbSize.cx, 77);
    EXPECT_EQ(Orb.BandLeft, 93);
    EXPECT_TRUE(SameRect(Orb.Ball, {14, 3, 63, 51})) << Orb.Ball;
}

// A secondary taskbar's orb on a monitor of another scaling is drawn at that scaling, in a
// drawing of its own that its window shows; the primary orb's stays as it is.
TEST_F(CarriedStripTest, EachDrawingIsDrawnAtItsOwnScaling)
{
    OrbDrawing secondary;
    // Nothing drawn yet: nothing to show.
    ShowFrameIn(window_.Get(), secondary, RestFrame);
    EXPECT_TRUE(FitDrawing(secondary, {}, 144));
    EXPECT_FALSE(FitDrawing(secondary, {}, 144)) << "drawn again for the same scaling";
    EXPECT_EQ(secondary.OrbSize.cx, 116);
    EXPECT_EQ(secondary.OrbSize.cy, 132);
    EXPECT_EQ(Orb.OrbSize.cx, 77);
    EXPECT_EQ(Orb.OrbSize.cy, 88);

    ShowFrameIn(window_.Get(), secondary, HoverFrame);
    RECT shown{};
    GetWindowRect(window_.Get(), &shown);
    EXPECT_EQ(shown.right - shown.left, 116);
    EXPECT_EQ(shown.bottom - shown.top, 132);
}

}  // namespace
