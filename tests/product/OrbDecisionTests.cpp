// The orb's plain decisions: which frame a mouse event shows, where the frames lie in the
// strip, and which command a menu notification asks for.
#include <gtest/gtest.h>

#include <vector>

#include "LumekMain.h"
#include "Options.h"

namespace {

struct MouseCase {
    OrbMouse event;
    bool tracking;
    bool pressed;
    OrbReaction expected;
};

const char* EventName(OrbMouse event)
{
    switch (event) {
    case OrbMouse::Move:
        return "move";
    case OrbMouse::Leave:
        return "leave";
    case OrbMouse::LeftButtonDown:
        return "left button";
    case OrbMouse::MenuEnded:
        return "menu ended";
    }
    return "?";
}

// The mouse over the orb, its menu opened and closed, and the mouse moving on over the orb: it
// lights up again and asks to hear of the next leave, although no leave came in between.
TEST(OrbMouse, TheOrbLightsUpAgainAfterItsMenu)
{
    bool tracking = false;
    for (const OrbMouse event : {OrbMouse::Move, OrbMouse::MenuEnded})
        tracking = ReactToMouse(event, tracking, false).Tracking;
    const OrbReaction next = ReactToMouse(OrbMouse::Move, tracking, false);
    EXPECT_EQ(next.Frame, HoverFrame);
    EXPECT_TRUE(next.RequestLeave);
}

TEST(OrbMouse, EachEventInEachStateGivesItsReaction)
{
    const MouseCase cases[] = {
        // A first move hovers and asks to hear of the leave; later moves change nothing.
        {OrbMouse::Move, false, false, {true, true, HoverFrame, false}},
        {OrbMouse::Move, true, false, {true, false, KeepFrame, false}},
        // While the Start menu is open the pressed frame stays, but the leave is still asked for.
        {OrbMouse::Move, false, true, {true, true, KeepFrame, false}},
        {OrbMouse::Move, true, true, {true, false, KeepFrame, false}},
        {OrbMouse::Leave, true, false, {false, false, RestFrame, false}},
        {OrbMouse::Leave, false, false, {false, false, RestFrame, false}},
        {OrbMouse::Leave, true, true, {false, false, KeepFrame, false}},
        // A left click asks for the Start menu unless it is already open.
        {OrbMouse::LeftButtonDown, true, false, {true, false, KeepFrame, true}},
        {OrbMouse::LeftButtonDown, false, false, {false, false, KeepFrame, true}},
        {OrbMouse::LeftButtonDown, true, true, {true, false, KeepFrame, false}},
        {OrbMouse::LeftButtonDown, false, true, {false, false, KeepFrame, false}},
        // The right-click menu's end: tracking starts over, the rest frame unless pressed.
        {OrbMouse::MenuEnded, true, false, {false, false, RestFrame, false}},
        {OrbMouse::MenuEnded, false, false, {false, false, RestFrame, false}},
        {OrbMouse::MenuEnded, true, true, {false, false, KeepFrame, false}},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << EventName(c.event) << " tracking=" << c.tracking
                                        << " pressed=" << c.pressed);
        const OrbReaction got = ReactToMouse(c.event, c.tracking, c.pressed);
        EXPECT_EQ(got.Tracking, c.expected.Tracking);
        EXPECT_EQ(got.RequestLeave, c.expected.RequestLeave);
        EXPECT_EQ(got.Frame, c.expected.Frame);
        EXPECT_EQ(got.OpenStartMenu, c.expected.OpenStartMenu);
    }
}

TEST(OrbMouse, EnterMoveMoveLeaveShowsHoverAndRestOnceEach)
{
    bool tracking = false;
    std::vector<int> shown;
    for (OrbMouse event : {OrbMouse::Move, OrbMouse::Move, OrbMouse::Leave}) {
        const OrbReaction reaction = ReactToMouse(event, tracking, false);
        tracking = reaction.Tracking;
        if (reaction.Frame != KeepFrame)
            shown.push_back(reaction.Frame);
    }
    EXPECT_EQ(shown, (std::vector<int>{HoverFrame, RestFrame}));
    EXPECT_FALSE(tracking);
}

struct LayoutCase {
    int width;
    int height;
    int frameHeight;
};

TEST(StripLayout, FramesAreThirdsOfTheStripStackedDownwards)
{
    const LayoutCase cases[] = {
        {77, 264, 88},  // the carried strip
        {77, 265, 88},  // a third to the nearest row: 88.33
        {77, 266, 89},  // 88.67
        {40, 3, 1},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const StripLayout layout = LayOutStrip(c.width, c.height);
        EXPECT_EQ(layout.OrbSize.cx, c.width);
        EXPECT_EQ(layout.OrbSize.cy, c.frameHeight);
        for (int frame = 0; frame < FrameCount; ++frame) {
            EXPECT_EQ(layout.FrameOrigins[frame].x, 0);
            EXPECT_EQ(layout.FrameOrigins[frame].y, frame * c.frameHeight);
        }
        EXPECT_EQ(layout.BandLeft, c.width + 16);
    }
}

TEST(OrbMenu, NotificationsAndUnknownIdsAskForNoCommand)
{
    const struct {
        WPARAM wParam;
        MenuCommand expected;
    } cases[] = {
        {MAKEWPARAM(1, 0), MenuCommand::Exit},
        {MAKEWPARAM(2, 0), MenuCommand::About},
        {MAKEWPARAM(3, 0), MenuCommand::ToggleStartWithWindows},
        {MAKEWPARAM(0, 0), MenuCommand::None},
        {MAKEWPARAM(4, 0), MenuCommand::None},
        {MAKEWPARAM(1, 1), MenuCommand::None},  // an accelerator
        {MAKEWPARAM(3, BN_CLICKED + 5), MenuCommand::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wParam=" << std::hex << c.wParam);
        EXPECT_EQ(CommandFromMenu(c.wParam), c.expected);
    }
}

}  // namespace
