// The scaling the orb is drawn at: the factor and lengths of a scaling, and the scaling of the
// taskbar's monitor followed through a seam that stands for monitors of different scalings,
// which Wine does not have (it reports one monitor, at the system's scaling).
#include <gtest/gtest.h>

#include <map>

#include "DisplayScale.h"
#include "UniqueHandle.h"

namespace {

TEST(DisplayScale, LengthsGivenAt100PercentScaleAndRound)
{
    const struct {
        int pixels;
        UINT dpi;
        int scaled;
    } cases[] = {
        {8, 96, 8}, {8, 144, 12}, {-7, 144, -11}, {1, 144, 2}, {1, 120, 1}, {16, 192, 32},
        {0, 144, 0}, {3, 72, 2}, {1, 48, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixels << " at " << c.dpi << " dpi");
        EXPECT_EQ(PixelsAt(c.pixels, c.dpi), c.scaled);
    }
    EXPECT_DOUBLE_EQ(ScaleOf(144), 1.5);
    EXPECT_DOUBLE_EQ(ScaleOf(96), 1.0);
}

// Two monitors side by side: the left one at 100 %, the right one at 150 %. The seam answers
// for them and counts the questions.
const HMONITOR Left = reinterpret_cast<HMONITOR>(0x1001);
const HMONITOR Right = reinterpret_cast<HMONITOR>(0x1002);
std::map<HMONITOR, UINT> MonitorScalings;
int Questions = 0;

UINT StandInDpi(HMONITOR monitor)
{
    ++Questions;
    return MonitorScalings[monitor];
}

TEST(DisplayScale, TheTaskbarsMonitorIsAskedOnlyWhenTheTaskbarChangesMonitors)
{
    MonitorScalings = {{Left, 96}, {Right, 144}};
    Questions = 0;
    ScaleCache cache;
    const struct {
        const char* step;
        HMONITOR monitor;
        bool forget;  // WM_DPICHANGED or a change of the display settings came first
        UINT rightDpi;
        bool changed;
        UINT dpi;
        int questions;
    } cases[] = {
        {"taskbar on the left monitor", Left, false, 144, false, 96, 1},
        {"100 ms later, still there", Left, false, 144, false, 96, 1},
        {"moved to the right monitor", Right, false, 144, true, 144, 2},
        {"many ticks there", Right, false, 144, false, 144, 2},
        {"back on the left monitor", Left, false, 144, true, 96, 3},
        {"the right monitor now at 200 %, the taskbar moved there", Right, false, 192, true, 192, 4},
        {"the user sets it to 125 % with the taskbar on it", Right, true, 120, true, 120, 5},
        {"its scaling told again, unchanged", Right, true, 120, false, 120, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        MonitorScalings[Right] = c.rightDpi;
        if (c.forget)
            ForgetMonitor(cache);
        EXPECT_EQ(FollowMonitor(cache, c.monitor, StandInDpi), c.changed);
        EXPECT_EQ(cache.Dpi, c.dpi);
        EXPECT_EQ(Questions, c.questions);
    }
}

TEST(DisplayScale, TheSystemTellsAScalingForTheMonitorThatHoldsThePrimaryTaskbar)
{
    const HMONITOR primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    const UniqueScreenDC screen(GetDC(nullptr));
    const UINT system = static_cast<UINT>(GetDeviceCaps(screen.Get(), LOGPIXELSX));
    // Wine has one monitor, at the system's scaling.
    EXPECT_EQ(MonitorDpi(primary), system);
    EXPECT_EQ(MonitorDpi(nullptr), system) << "no monitor: the system's scaling";
}

}  // namespace
