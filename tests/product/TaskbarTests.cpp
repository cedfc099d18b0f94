// The taskbar tracking: its decisions by tables, and its window work against real windows of
// this process that play the shell's. The test's taskbars are topmost, as a real one is, so
// they are found before Wine's own, which is not.
#include <gtest/gtest.h>

#include <ostream>

#include "LumekMain.h"
#include "ShellTaskBar.h"
#include "UniqueHandle.h"

// The operator sits in the global namespace, where RECT is declared, so argument-dependent lookup
// finds it for gtest's failure messages and the trace text.
std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

namespace {

// RECT has no operator==, so the four edges are compared one by one.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(OrbPlace, CornerIsRightOfAndAboveTheStartButtons)
{
    const struct {
        RECT button;
        UINT dpi;
        POINT corner;
    } cases[] = {
        {{0, 1000, 54, 1030}, 96, {8, 993}},
        {{0, 738, 58, 768}, 96, {8, 731}},
        {{0, 0, 60, 40}, 96, {8, -7}},
        {{1900, 20, 1960, 60}, 96, {1908, 13}},
        {{-1280, 400, -1220, 430}, 96, {-1272, 393}},  // a monitor left of the primary one
        // The offsets scale with the taskbar's monitor: 12 and -10.5 (away from zero) at 150 %.
        {{0, 1000, 81, 1045}, 144, {12, 989}},
        {{1024, 576, 1105, 621}, 144, {1036, 565}},
        {{0, 1000, 108, 1060}, 192, {16, 986}},
        {{0, 1000, 67, 1037}, 120, {10, 991}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " at " << c.dpi << " dpi");
        const POINT corner = OrbCorner(c.button, c.dpi);
        EXPECT_EQ(corner.x, c.corner.x);
        EXPECT_EQ(corner.y, c.corner.y);
    }
}

// Only the orb's left and top are compared with the corner, so an orb of a different size in the
// right place stays put.
TEST(OrbPlace, MovesOnlyWhenItsCornerIsWrong)
{
    const POINT corner{8, 993};
    const struct {
        RECT orb;
        bool move;
    } cases[] = {
        {{8, 993, 85, 1081}, false},
        {{8, 993, 600, 1200}, false},  // only the corner counts
        {{9, 993, 86, 1081}, true},
        {{8, 992, 85, 1080}, true},
        {{0, 0, 640, 480}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orb " << c.orb);
        EXPECT_EQ(OrbMustMove(c.orb, corner), c.move);
    }
}

// Primary and RightOfPrimary are monitor rectangles. The second starts where the first ends, at x
// = 1024.
const RECT Primary{0, 0, 1024, 768};
const RECT RightOfPrimary{1024, 0, 2304, 1024};

// Vertical means the taskbar touches exactly one of the monitor's left and right edges. A
// full-width taskbar touches both and one touching neither is horizontal.
TEST(TaskbarLayout, VerticalWhenItTouchesExactlyOneSideEdge)
{
    const struct {
        const char* name;
        RECT monitor;
        RECT taskbar;
        bool vertical;
    } cases[] = {
        {"bottom", Primary, {0, 738, 1024, 768}, false},
        {"top", Primary, {0, 0, 1024, 30}, false},
        {"left", Primary, {0, 0, 60, 768}, true},
        {"right", Primary, {964, 0, 1024, 768}, true},
        {"touching no side", Primary, {100, 738, 900, 768}, false},
        {"bottom of a second monitor", RightOfPrimary, {1024, 994, 2304, 1024}, false},
        {"left of a second monitor", RightOfPrimary, {1024, 0, 1084, 1024}, true},
        {"right of a second monitor", RightOfPrimary, {2244, 0, 2304, 1024}, true},
        {"on the primary, measured against the second", RightOfPrimary, {0, 738, 1024, 768},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TaskbarIsVertical(c.monitor, c.taskbar), c.vertical);
    }
}

// A moved band keeps its width and height, takes bandLeft as its left and 0 as its top. {120, 2,
// 500, 28} is 380 by 26, so it goes to {93, 0, 473, 26}. A vertical taskbar never moves its band.
TEST(TaskbarLayout, BandAreaMovesToBandLeftOnlyOnAHorizontalTaskbar)
{
    const int bandLeft = 93;
    const struct {
        const char* name;
        bool vertical;
        RECT band;  // in the taskbar
        bool move;
        RECT to;
    } cases[] = {
        {"next to the Start button", false, {60, 0, 600, 30}, true, {93, 0, 633, 30}},
        {"already in place", false, {93, 0, 633, 30}, false, {}},
        {"lower down and right of its place", false, {120, 2, 500, 28}, true, {93, 0, 473, 26}},
        {"left of its place", false, {0, 0, 400, 30}, true, {93, 0, 493, 30}},
        {"on a vertical taskbar", true, {0, 60, 60, 700}, false, {}},
        {"on a vertical taskbar, even where it would go", true, {93, 0, 153, 600}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BandPlacement place = PlaceBands(c.vertical, c.band, bandLeft);
        EXPECT_EQ(place.Move, c.move);
        if (c.move) {
            EXPECT_TRUE(SameRect(place.Rect, c.to)) << place.Rect;
        }
    }
}

// By the case names, the contents' three flags are a Start "Button" class, neighbours beside the
// button, and a XAML layer. A XAML layer always gives Xaml, and Classic needs a "Button" with no
// neighbours.
TEST(TaskbarShape, ToldByWhatTheTaskbarHolds)
{
    const struct {
        const char* name;
        TaskbarContents contents;
        TaskbarShape shape;
    } cases[] = {
        {"Vista and 7: a Start \"Button\", the band area beside it", {true, false, false},
         TaskbarShape::Classic},
        {"Windows 10: a \"Start\" button, search box and Task View beside it",
         {false, true, false}, TaskbarShape::Immersive},
        {"Windows 10 with search box and Task View hidden", {false, false, false},
         TaskbarShape::Immersive},
        {"a Start \"Button\" with neighbours of its own", {true, true, false},
         TaskbarShape::Immersive},
        {"Windows 11: a XAML layer", {false, false, true}, TaskbarShape::Xaml},
        {"Windows 11 with the search box shown", {false, true, true}, TaskbarShape::Xaml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShapeOf(c.contents), c.shape);
    }
}

// SizeOf gives a rectangle's width and height.
SIZE SizeOf(const RECT& r)
{
    return {r.right - r.left, r.bottom - r.top};
}

// The carried strip's ball: 49 x 48 at (14, 3) in a 77 x 88 frame.
const RECT StripBall{14, 3, 63, 51};

// Across the taskbar the room is its thickness; along it, the button's extent plus 7 times
// onePixel. At 150 %: 72 + 14 = 86 wide and 60 tall. On the left edge: 62 wide, the taskbar's
// thickness, and 40 + 7 = 47 tall.
TEST(BallOnTheButton, RoomIsTheTaskbarsThicknessAndTheButtonsClickableExtent)
{
    const struct {
        const char* name;
        RECT button;
        RECT taskbar;
        int onePixel;
        SIZE room;
    } cases[] = {
        {"Windows 11, 100 %", {490, 720, 534, 768}, {0, 720, 1024, 768}, 1, {51, 48}},
        {"Windows 10, 100 %", {0, 728, 48, 768}, {0, 728, 1024, 768}, 1, {55, 40}},
        {"Windows 10, 150 %", {0, 708, 72, 768}, {0, 708, 1536, 768}, 2, {86, 60}},
        {"Windows 10 on the left edge", {0, 0, 62, 40}, {0, 0, 62, 768}, 1, {62, 47}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SIZE room = BallRoom(c.button, c.taskbar, c.onePixel);
        EXPECT_EQ(room.cx, c.room.cx);
        EXPECT_EQ(room.cy, c.room.cy);
    }
}

// FitScale expects the smaller of 1, room width over ball width and room height over ball height.
// For {30, 40} against 49 by 48: 30/49 is below 40/48, so 30/49 wins.
TEST(BallOnTheButton, DrawnSmallerOnlyWhereItDoesNotFit)
{
    const SIZE ball = SizeOf(StripBall);
    const struct {
        const char* name;
        SIZE room;
        double scale;
    } cases[] = {
        {"fits", {51, 48}, 1.0},
        {"roomier", {200, 200}, 1.0},
        {"too tall for a taskbar of 40", {55, 40}, 40.0 / 48},
        {"too wide for the button", {40, 48}, 40.0 / 49},
        {"too tall and too wide, the tighter way counts", {30, 40}, 30.0 / 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(FitScale(ball, c.room), c.scale);
    }
    // A zero-sized ball must give 1.0 rather than divide by zero.
    EXPECT_DOUBLE_EQ(FitScale({0, 0}, {40, 40}), 1.0) << "no ball found: left as it is";
}

// The corners here fit start + (extent - ball extent) / 2 - the ball's offset in the frame, with
// the half truncated toward zero. Along the taskbar the button supplies start and extent; across
// it, the taskbar does. Example: 490 + (44 - 49) / 2 - 14 = 490 - 2 - 14 = 474, and 720 + 0 - 3 =
// 717.
TEST(BallOnTheButton, CentredOnTheButtonInsideTheTaskbarsThickness)
{
    const struct {
        const char* name;
        RECT button;
        RECT taskbar;
        RECT ball;
        POINT corner;  // ball centred: corner + ball's middle = button's middle
    } cases[] = {
        // 44 wide, ball 49: it reaches 2 pixels left and 3 right of the button.
        {"Windows 11, centred", {490, 720, 534, 768}, {0, 720, 1024, 768}, StripBall,
         {474, 717}},
        {"Windows 11, left", {0, 720, 44, 768}, {0, 720, 1024, 768}, StripBall, {-16, 717}},
        {"a ball drawn at 40/48: 41 x 40 at (12, 3)", {0, 728, 48, 768}, {0, 728, 1024, 768},
         {12, 3, 53, 43}, {-9, 725}},
        // A button that does not fill the taskbar's thickness: the ball stays inside it.
        {"a button lower than the taskbar's top", {0, 740, 48, 768}, {0, 720, 1024, 768},
         StripBall, {-14, 717}},
        {"a button at the top edge, standing out", {0, -4, 48, 44}, {0, 0, 1024, 48}, StripBall,
         {-14, -3}},
        {"on a vertical taskbar", {0, 0, 62, 40}, {0, 0, 62, 768}, {12, 3, 53, 43}, {-2, -3}},
        {"a ball too large to fit is centred all the same", {0, 728, 48, 768},
         {0, 728, 1024, 768}, StripBall, {-14, 721}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT corner = CentredOrbCorner(c.button, c.taskbar, c.ball);
        EXPECT_EQ(corner.x, c.corner.x);
        EXPECT_EQ(corner.y, c.corner.y);
    }
}

// The match is on the file name after the last backslash, ignoring case and requiring the whole
// name. A prefix ("Not…") or a suffix (".bak") gives None, and so does an empty path.
TEST(StartMenuHost, KnownByItsProcessImageNotByATitle)
{
    const struct {
        const wchar_t* path;
        MenuHost host;
    } cases[] = {
        {L"C:\\Windows\\SystemApps\\Microsoft.Windows.StartMenuExperienceHost_cw5n1h2txyewy\\"
         L"StartMenuExperienceHost.exe",
         MenuHost::Current},
        {L"C:\\Windows\\SystemApps\\ShellExperienceHost_cw5n1h2txyewy\\ShellExperienceHost.exe",
         MenuHost::Older},
        {L"c:\\windows\\systemapps\\x\\STARTMENUEXPERIENCEHOST.EXE", MenuHost::Current},
        {L"StartMenuExperienceHost.exe", MenuHost::Current},
        {L"C:\\Windows\\explorer.exe", MenuHost::None},
        {L"C:\\Tools\\NotStartMenuExperienceHost.exe", MenuHost::None},
        {L"C:\\Tools\\StartMenuExperienceHost.exe.bak", MenuHost::None},
        {L"", MenuHost::None},
    };
    for (const auto& c : cases) {
        // The paths are wide strings, so the trace names each case by its expected host's number.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.host));
        EXPECT_EQ(MenuHostOf(c.path), c.host);
    }
}

// RoleName returns text for the trace, and the final return covers any value outside the enum.
const char* RoleName(WindowRole role)
{
    switch (role) {
    case WindowRole::StartMenu:
        return "start menu";
    case WindowRole::ClosedStartMenu:
        return "closed start menu";
    case WindowRole::Taskbar:
        return "taskbar";
    case WindowRole::Orb:
        return "orb";
    case WindowRole::Other:
        return "other";
    }
    return "?";
}

// The orb is made topmost unless the foreground window is already the taskbar or the orb sitting
// above the taskbar, or a closed Start menu above it. An ordinary window above the taskbar makes
// the orb not topmost and asks for that window to be raised.
TEST(TopmostRule, OrbStaysAboveTheTaskbarUnlessAWindowCoversIt)
{
    const struct {
        WindowRole foreground;
        bool aboveTaskbar;
        OrbLayer layer;
        bool raise;
    } cases[] = {
        {WindowRole::StartMenu, true, OrbLayer::Topmost, false},
        {WindowRole::StartMenu, false, OrbLayer::Topmost, false},
        {WindowRole::Taskbar, false, OrbLayer::Topmost, false},
        {WindowRole::Taskbar, true, OrbLayer::AsItIs, false},
        {WindowRole::Orb, true, OrbLayer::AsItIs, false},
        {WindowRole::Orb, false, OrbLayer::Topmost, false},
        {WindowRole::Other, false, OrbLayer::Topmost, false},
        // A window over the taskbar (a full-screen one) covers the orb as well.
        {WindowRole::Other, true, OrbLayer::NotTopmost, true},
        // Windows 10's closed Start menu stays visible, cloaked: it covers nothing.
        {WindowRole::ClosedStartMenu, true, OrbLayer::AsItIs, false},
        {WindowRole::ClosedStartMenu, false, OrbLayer::Topmost, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << RoleName(c.foreground) << " above=" << c.aboveTaskbar);
        const TopmostChoice choice = ChooseTopmost(c.foreground, c.aboveTaskbar);
        EXPECT_EQ(choice.Layer, c.layer);
        EXPECT_EQ(choice.RaiseForeground, c.raise);
    }
}

// Wine has no cloaking; the cloaked cases rest on this table.
TEST(StartMenuState, OpenWhenVisibleAndNotCloaked)
{
    // The menu is open only when it is visible and not cloaked, and a cloaking that cannot be read
    // counts as not cloaked.
    const struct {
        const char* name;
        bool visible;
        Cloaking cloaking;
        bool open;
    } cases[] = {
        {"shown, the compositor says uncloaked (Windows 10, open)", true, Cloaking::Uncloaked,
         true},
        {"shown but cloaked (Windows 10, closed)", true, Cloaking::Cloaked, false},
        {"shown, no cloaking to read (Vista, 7, Wine)", true, Cloaking::Unknown, true},
        {"hidden", false, Cloaking::Unknown, false},
        {"hidden, though uncloaked", false, Cloaking::Uncloaked, false},
        {"hidden and cloaked", false, Cloaking::Cloaked, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MenuIsOpen(c.visible, c.cloaking), c.open);
    }
}

TEST(SlowTickStep, TakesOverATaskbarAndLetsItGoWhenItIsGoneOrReplaced)
{
    const HWND first = reinterpret_cast<HWND>(0x1234);
    const HWND second = reinterpret_cast<HWND>(0x5678);
    const struct {
        const char* name;
        bool hooked;
        HWND taskbar;
        bool exists;
        TaskbarStep step;
    } cases[] = {
        {"not taken over, taskbar known", false, first, true, TaskbarStep::LookForTaskbar},
        {"not taken over, none known", false, nullptr, false, TaskbarStep::LookForTaskbar},
        {"taken over and still there", true, first, true, TaskbarStep::KeepTaskbar},
        {"taken over, now gone", true, first, false, TaskbarStep::LetTaskbarGo},
        {"taken over, none found since", true, nullptr, false, TaskbarStep::LetTaskbarGo},
        {"taken over, another found since", true, second, true, TaskbarStep::LetTaskbarGo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the taskbar that was taken over. Anything but that same handle,
        // still existing, lets it go, while without a takeover the step is always to look.
        EXPECT_EQ(NextTaskbarStep(c.hooked, c.taskbar, c.exists, first), c.step);
    }
}

// Real windows of this process in the shell's places, and a plain window as the orb.

const char CountingClass[] = "LumekTaskbarTestWindow";
// The shell's band class name is registered here with CountingProc, so FindShellWindows takes
// these windows as the band and their placements are counted.
const char BandClass[] = "ReBarWindow32";
// Every placement asked of a window of these classes, whether it changes anything or not.
int Placements = 0;

// WM_WINDOWPOSCHANGING comes before any placement, so a count that does not rise shows that no
// placement was asked for at all.
LRESULT CALLBACK CountingProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_WINDOWPOSCHANGING)
        ++Placements;
    return DefWindowProcA(window, msg, wParam, lParam);
}

const char ImmersiveMenuClass[] = "Windows.UI.Core.CoreWindow";
const char SearchClass[] = "TrayDummySearchControl";
const char TaskViewClass[] = "TrayButton";
const char XamlClass[] = "Windows.UI.Composition.DesktopWindowContentBridge";

// The classes are registered again in every SetUp; repeat registrations fail and the first stays
// in use. "Button" is not among them, so Start buttons of that class are the system's own, and
// their placements are not counted.
void RegisterTestClasses()
{
    for (const char* name : {CountingClass, BandClass, "Shell_TrayWnd", "DV2ControlHost", "Start",
                             ImmersiveMenuClass, SearchClass, TaskViewClass, XamlClass}) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = CountingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = name;
        RegisterClassA(&windowClass);
    }
}

UniqueWindow Create(const char* className, const char* name, DWORD style, const RECT& r,
                    HWND parent = nullptr, DWORD exStyle = 0)
{
    // The UniqueWindow destroys the window when it goes out of scope.
    return UniqueWindow(CreateWindowExA(exStyle, className, name, style, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, parent, nullptr,
                                        GetModuleHandleA(nullptr), nullptr));
}

RECT WindowRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT RectInParent(HWND window)
{
    RECT rect = WindowRectOf(window);
    // A null source maps from screen coordinates into the parent's client coordinates, which is
    // where the band and neighbour rectangles in these tests are given.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A child goes with its parent.
HWND CreateChild(const char* className, const char* name, const RECT& r, HWND parent)
{
    // Ownership is released, so the child is destroyed with its parent rather than separately.
    return Create(className, name, WS_CHILD | WS_VISIBLE, r, parent).Release();
}

struct TestTaskbar {
    UniqueWindow Taskbar;
    HWND Button = nullptr;
    HWND Band = nullptr;
};

TestTaskbar CreateTaskbar(const RECT& taskbar, const RECT& button, const RECT& band)
{
    TestTaskbar made;
    // The taskbar is topmost so FindShellWindows meets it before Wine's own.
    made.Taskbar =
        Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE, taskbar, nullptr, WS_EX_TOPMOST);
    made.Button = CreateChild("Button", "Start", button, made.Taskbar.Get());
    made.Band = CreateChild(BandClass, "", band, made.Taskbar.Get());
    return made;
}

class ShellWindowsTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        // The orb starts at (0, 0), away from any Start button, so a placement by the code under
        // test shows in its rectangle.
        orb_ = Create(CountingClass, "orb", WS_POPUP | WS_VISIBLE, {0, 0, 640, 480});
        Orb.OrbWindow = orb_.Get();
        // The frame is 77 by 88, matching the orb rectangles the tests expect after placement.
        Orb.OrbSize = {77, 88};
        Orb.BandLeft = 93;
        Orb.Ball = StripBall;
        Orb.NaturalBall = SizeOf(StripBall);
        Shell = ShellWindows();
        // Placements is reset after the orb is created, so the orb's own creation is not counted.
        Placements = 0;
    }

    void TearDown() override
    {
        // The global handle is cleared before orb_ destroys the window, so no later test sees a
        // dead orb.
        Orb.OrbWindow = nullptr;
        Shell = ShellWindows();
    }

    UniqueWindow orb_;
};

TEST_F(ShellWindowsTest, FindsTheTaskbarItsChildrenAndTheStartMenuByClass)
{
    const TestTaskbar shell = CreateTaskbar({0, 640, 1024, 768}, {0, 20, 60, 60}, {60, 0, 600, 40});
    // Two menus of the older class exist; only the title "Start Menu" decides between them.
    const UniqueWindow menu = Create("DV2ControlHost", "Start Menu", WS_POPUP, {0, 0, 10, 10});
    const UniqueWindow otherMenu = Create("DV2ControlHost", "Other", WS_POPUP, {0, 0, 10, 10});

    EXPECT_TRUE(FindShellWindows());
    EXPECT_EQ(Shell.TaskbarWindow, shell.Taskbar.Get());
    EXPECT_EQ(Shell.StartButton, shell.Button);
    EXPECT_EQ(Shell.BandWindow, shell.Band);
    EXPECT_EQ(Shell.StartMenuWindow, menu.Get()) << "the one named \"Start Menu\" comes first";
    EXPECT_EQ(Shell.TaskbarMonitor, MonitorFromWindow(shell.Taskbar.Get(), MONITOR_DEFAULTTONULL));
    EXPECT_NE(Shell.TaskbarMonitor, nullptr);
}

TEST_F(ShellWindowsTest, FallsBackToAnyStartMenuAndToATopLevelStartButton)
{
    const UniqueWindow taskbar = Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE,
                                        {0, 640, 1024, 768}, nullptr, WS_EX_TOPMOST);
    const UniqueWindow menu = Create("DV2ControlHost", "", WS_POPUP, {0, 0, 10, 10});
    // The orb's own hidden owner is a top-level "BUTTON" too; only one named "Start" counts.
    const UniqueWindow owner = Create("BUTTON", "LUMEK40615392", WS_POPUP, {0, 0, 0, 0});

    // Without a Start button FindShellWindows returns false, yet it still records the taskbar and
    // an untitled menu as the fallback.
    EXPECT_FALSE(FindShellWindows()) << "no Start button yet";
    EXPECT_EQ(Shell.StartButton, nullptr);
    EXPECT_EQ(Shell.BandWindow, nullptr);
    EXPECT_EQ(Shell.StartMenuWindow, menu.Get());

    // With no child button, a top-level "Button" titled "Start" is taken.
    const UniqueWindow start = Create("Button", "Start", WS_POPUP, {0, 0, 50, 20});
    EXPECT_TRUE(FindShellWindows());
    EXPECT_EQ(Shell.TaskbarWindow, taskbar.Get());
    EXPECT_EQ(Shell.StartButton, start.Get());
}

// The immersive Start menu is known by its host's process (the stand-in shell's scenarios show
// that); windows of that class in any other process are not it, whatever their title.
TEST_F(ShellWindowsTest, FindsWindows10sStartButtonAndNoStartMenuOutsideItsHost)
{
    const UniqueWindow taskbar = Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE,
                                        {0, 640, 1024, 768}, nullptr, WS_EX_TOPMOST);
    const HWND start = CreateChild("Start", "Start", {0, 20, 60, 60}, taskbar.Get());
    const HWND band = CreateChild(BandClass, "", {60, 0, 600, 40}, taskbar.Get());
    const UniqueWindow otherCore = Create(ImmersiveMenuClass, "Search", WS_POPUP, {0, 0, 10, 10});
    const UniqueWindow named = Create(ImmersiveMenuClass, "Start", WS_POPUP, {0, 0, 10, 10});

    EXPECT_TRUE(FindShellWindows());
    EXPECT_EQ(Shell.StartButton, start);
    EXPECT_EQ(Shell.BandWindow, band);
    // Both immersive-class windows belong to this process, not to the menu's host, so neither is
    // taken, even the one titled "Start".
    EXPECT_EQ(Shell.StartMenuWindow, nullptr) << "taken by its title";

    // Once a "Button" child exists it is preferred over the "Start"-class child.
    const HWND button = CreateChild("Button", "Start", {0, 20, 60, 60}, taskbar.Get());
    EXPECT_TRUE(FindShellWindows());
    EXPECT_EQ(Shell.StartButton, button) << "a \"Button\" child comes first";
    const UniqueWindow olderMenu = Create("DV2ControlHost", "Start Menu", WS_POPUP, {0, 0, 10, 10});
    EXPECT_TRUE(FindShellWindows());
    EXPECT_EQ(Shell.StartMenuWindow, olderMenu.Get()) << "the older Start menu comes first";
}

TEST_F(ShellWindowsTest, ATaskbarWithoutAVisibleStartButtonWindowIsNotTakenOver)
{
    // No Start button window at all, as a shell of another kind may have it.
    const UniqueWindow taskbar = Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE,
                                        {0, 640, 1024, 768}, nullptr, WS_EX_TOPMOST);
    CreateChild(BandClass, "", {60, 0, 600, 40}, taskbar.Get());
    // A taskbar with no button is still recorded, but the call returns false, so it is not taken
    // over.
    EXPECT_FALSE(FindShellWindows());
    EXPECT_EQ(Shell.TaskbarWindow, taskbar.Get());
    EXPECT_EQ(Shell.StartButton, nullptr);

    // A hidden taskbar (Wine keeps one when its own is off) shows no Start button either.
    CreateChild("Button", "Start", {0, 20, 60, 60}, taskbar.Get());
    // Hiding the taskbar alone turns the result false, and showing it again turns it true.
    ShowWindow(taskbar.Get(), SW_HIDE);
    EXPECT_FALSE(FindShellWindows());
    ShowWindow(taskbar.Get(), SW_SHOWNA);
    EXPECT_TRUE(FindShellWindows());
}

// Under Wine the compositor's library is there but cannot read cloaking: a visible menu is
// open, a hidden one closed.
TEST_F(ShellWindowsTest, StartMenuOpenWhileShownWhereCloakingCannotBeRead)
{
    const UniqueWindow menu =
        Create(ImmersiveMenuClass, "Start", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    Shell.StartMenuWindow = menu.Get();
    // Only "not cloaked" is required, so either Uncloaked or Unknown passes under Wine.
    EXPECT_NE(ReadCloaking(menu.Get()), Cloaking::Cloaked);
    EXPECT_TRUE(StartMenuIsOpen());
    ShowWindow(menu.Get(), SW_HIDE);
    EXPECT_FALSE(StartMenuIsOpen());
    Shell.StartMenuWindow = nullptr;
    // A null StartMenuWindow reads as closed.
    EXPECT_FALSE(StartMenuIsOpen()) << "no Start menu known";
}

TEST_F(ShellWindowsTest, ZOrderIndexCountsTheWindowsAbove)
{
    const UniqueWindow low = Create(CountingClass, "low", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    const UniqueWindow middle =
        Create(CountingClass, "middle", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    const UniqueWindow high = Create(CountingClass, "high", WS_POPUP | WS_VISIBLE, {0, 0, 10, 10});
    // Each SetWindowPos puts the window directly below its insert-after window, so the order from
    // the top is high, middle, low.
    SetWindowPos(high.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(middle.Get(), high.Get(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(low.Get(), middle.Get(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    EXPECT_EQ(ZOrderIndex(GetTopWindow(nullptr)), 0);
    EXPECT_EQ(ZOrderIndex(middle.Get()), ZOrderIndex(high.Get()) + 1);
    EXPECT_EQ(ZOrderIndex(low.Get()), ZOrderIndex(high.Get()) + 2);
    int topLevel = 0;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        ++topLevel;
    // Counting every top-level window shows that a null window gets an index one past the last
    // one.
    EXPECT_EQ(ZOrderIndex(nullptr), topLevel) << "a window not among them";

    Shell.TaskbarWindow = middle.Get();
    // IsAboveTaskbar is strict: the taskbar itself and windows below it are not above it.
    EXPECT_TRUE(IsAboveTaskbar(high.Get()));
    EXPECT_FALSE(IsAboveTaskbar(middle.Get()));
    EXPECT_FALSE(IsAboveTaskbar(low.Get()));
}

TEST_F(ShellWindowsTest, OrbGoesOverTheStartButtonAndStaysPutOnceThere)
{
    const TestTaskbar shell = CreateTaskbar({0, 640, 1024, 768}, {0, 20, 60, 60}, {60, 0, 600, 40});
    Shell.StartButton = shell.Button;
    PositionOrb();
    // The button's screen top is 640 + 20 = 660, so the corner is (8, 653), and the 77 by 88 frame
    // reaches (85, 741).
    const RECT expected{8, 653, 85, 741};
    EXPECT_TRUE(SameRect(WindowRectOf(Orb.OrbWindow), expected)) << WindowRectOf(Orb.OrbWindow);

    const int placements = Placements;
    // A second call with the orb already in place must ask for no placement at all.
    PositionOrb();
    EXPECT_EQ(Placements, placements) << "moved although it was in place";

    // Without a Start button the orb stays where it is.
    Shell.StartButton = nullptr;
    PositionOrb();
    EXPECT_TRUE(SameRect(WindowRectOf(Orb.OrbWindow), expected)) << WindowRectOf(Orb.OrbWindow);
}

// A taskbar that is not kept on top, and a window of this thread over it in the foreground:
// the orb, restacked below that window, stays below it when it follows the taskbar.
TEST_F(ShellWindowsTest, AWindowOverATaskbarNotOnTopStaysOverTheOrbWhenTheTaskbarMoves)
{
    const UniqueWindow taskbar =
        Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE, {0, 640, 1024, 768});
    Shell.TaskbarWindow = taskbar.Get();
    Shell.StartButton = CreateChild("Button", "Start", {0, 20, 60, 60}, taskbar.Get());
    // The orb is made topmost first, so the test can see it lose that style.
    SetWindowPos(Orb.OrbWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const UniqueWindow cover =
        Create(CountingClass, "cover", WS_POPUP | WS_VISIBLE, {0, 600, 300, 768});
    SetForegroundWindow(cover.Get());
    ASSERT_EQ(GetForegroundWindow(), cover.Get());
    ASSERT_TRUE(IsAboveTaskbar(cover.Get()));

    // The foreground window is an ordinary window above the taskbar, so the orb is made not
    // topmost and put below the cover.
    TopMostIfTaskBarIsVisible();
    EXPECT_LT(ZOrderIndex(cover.Get()), ZOrderIndex(Orb.OrbWindow)) << "the orb lies over it";
    SetWindowPos(taskbar.Get(), nullptr, 0, 500, 1024, 128, SWP_NOZORDER | SWP_NOACTIVATE);
    // The taskbar now starts at y = 500, so the button's screen top is 520 and the orb goes to (8,
    // 513), 88 tall down to 601. The callback must move it without lifting it over the cover.
    TaskbarCallback(WM_WINDOWPOSCHANGED, 0, 0);
    EXPECT_TRUE(SameRect(WindowRectOf(Orb.OrbWindow), {8, 513, 85, 601}))
        << WindowRectOf(Orb.OrbWindow);
    EXPECT_LT(ZOrderIndex(cover.Get()), ZOrderIndex(Orb.OrbWindow))
        << "the orb came over the window when it moved";
    EXPECT_EQ(GetWindowLongA(Orb.OrbWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

TEST_F(ShellWindowsTest, BandAreaMakesRoomOnHorizontalTaskbarsOnly)
{
    const struct {
        const char* name;
        RECT taskbar;
        RECT band;
        RECT expected;
    } cases[] = {
        {"bottom", {0, 640, 1024, 768}, {60, 0, 600, 40}, {93, 0, 633, 40}},
        {"top", {0, 0, 1024, 128}, {60, 4, 600, 44}, {93, 0, 633, 40}},
        {"left", {0, 0, 128, 768}, {0, 100, 128, 600}, {0, 100, 128, 600}},
        {"right", {896, 0, 1024, 768}, {0, 100, 128, 600}, {0, 100, 128, 600}},
        {"not starting at the screen's edge", {200, 640, 800, 768}, {60, 0, 400, 40},
         {93, 0, 433, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's taskbar is destroyed at the end of its pass, so the next FindShellWindows
        // finds only the new one.
        const TestTaskbar shell = CreateTaskbar(c.taskbar, {0, 20, 60, 60}, c.band);
        ASSERT_TRUE(FindShellWindows());
        ASSERT_EQ(Shell.BandWindow, shell.Band);
        // Placements is reset after the find so that only ShiftTaskBands is measured. The second
        // call must ask for no placement.
        Placements = 0;
        ShiftTaskBands();
        EXPECT_TRUE(SameRect(RectInParent(shell.Band), c.expected)) << RectInParent(shell.Band);
        const int changes = Placements;
        ShiftTaskBands();
        EXPECT_EQ(Placements, changes) << "moved again although it was in place";
    }
}

// Windows 10's taskbar: the search box and Task View between the Start button and the band area.
TestTaskbar CreateWindows10Taskbar(HWND& search, HWND& taskView)
{
    // The children sit side by side from x = 0: a 48-wide Start button, search box 200, Task View
    // 48, then the band from 296.
    TestTaskbar made;
    made.Taskbar = Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE, {0, 728, 1024, 768},
                          nullptr, WS_EX_TOPMOST);
    made.Button = CreateChild("Start", "Start", {0, 0, 48, 40}, made.Taskbar.Get());
    search = CreateChild(SearchClass, "", {48, 0, 248, 40}, made.Taskbar.Get());
    taskView = CreateChild(TaskViewClass, "", {248, 0, 296, 40}, made.Taskbar.Get());
    made.Band = CreateChild(BandClass, "", {296, 0, 900, 40}, made.Taskbar.Get());
    return made;
}

TEST_F(ShellWindowsTest, TellsTheShapeByWhatTheTaskbarHolds)
{
    HWND search = nullptr;
    HWND taskView = nullptr;
    const TestTaskbar windows10 = CreateWindows10Taskbar(search, taskView);
    ASSERT_TRUE(FindShellWindows());
    EXPECT_EQ(Shell.Shape, TaskbarShape::Immersive);
    // Hidden neighbours still leave Immersive, because the "Start"-class button alone gives that
    // shape.
    ShowWindow(search, SW_HIDE);
    ShowWindow(taskView, SW_HIDE);
    EXPECT_EQ(ShapeOf(ReadTaskbarContents()), TaskbarShape::Immersive) << "still a \"Start\" button";
    CreateChild(XamlClass, "", {0, 0, 1024, 40}, windows10.Taskbar.Get());
    EXPECT_EQ(ShapeOf(ReadTaskbarContents()), TaskbarShape::Xaml);

    // The classic taskbar is created later and is found instead, which the assert checks before
    // reading the shape.
    const TestTaskbar classic = CreateTaskbar({0, 640, 1024, 768}, {0, 20, 60, 60}, {60, 0, 600, 40});
    ASSERT_TRUE(FindShellWindows());
    ASSERT_EQ(Shell.TaskbarWindow, classic.Taskbar.Get());
    EXPECT_EQ(Shell.Shape, TaskbarShape::Classic);
    const HWND besideButton = CreateChild(TaskViewClass, "", {60, 0, 100, 40}, classic.Taskbar.Get());
    EXPECT_EQ(ShapeOf(ReadTaskbarContents()), TaskbarShape::Immersive);
    // Only visible neighbours count: hiding this one brings Classic back.
    ShowWindow(besideButton, SW_HIDE);
    EXPECT_EQ(ShapeOf(ReadTaskbarContents()), TaskbarShape::Classic) << "a hidden neighbour";
}

TEST_F(ShellWindowsTest, Windows10sSearchBoxTaskViewAndBandAreaStayWhereTheShellPutThem)
{
    HWND search = nullptr;
    HWND taskView = nullptr;
    const TestTaskbar shell = CreateWindows10Taskbar(search, taskView);
    ASSERT_TRUE(FindShellWindows());
    // Placements also counts the orb, so zero means the three ticks placed neither the shell's
    // counting windows nor the orb.
    Placements = 0;
    for (int tick = 0; tick < 3; ++tick)
        FastTick(nullptr, WM_TIMER, 0, 0);
    EXPECT_EQ(Placements, 0) << "the tick placed one of the shell's windows";
    EXPECT_TRUE(SameRect(RectInParent(shell.Band), {296, 0, 900, 40})) << RectInParent(shell.Band);
    EXPECT_TRUE(SameRect(RectInParent(search), {48, 0, 248, 40})) << RectInParent(search);
    EXPECT_TRUE(SameRect(RectInParent(taskView), {248, 0, 296, 40})) << RectInParent(taskView);
}

TEST_F(ShellWindowsTest, OnAnImmersiveTaskbarTheBallIsCentredOnTheStartButton)
{
    const UniqueWindow taskbar = Create("Shell_TrayWnd", "", WS_POPUP | WS_VISIBLE,
                                        {0, 720, 1024, 768}, nullptr, WS_EX_TOPMOST);
    const HWND start = CreateChild("Start", "Start", {490, 0, 534, 48}, taskbar.Get());
    CreateChild(XamlClass, "", {0, 0, 1024, 48}, taskbar.Get());
    ASSERT_TRUE(FindShellWindows());
    ASSERT_EQ(Shell.Shape, TaskbarShape::Xaml);
    PositionOrb();
    // Centred: 490 + (44 - 49) / 2 - 14 = 474 and 720 - 3 = 717, with the 77 by 88 frame added.
    EXPECT_TRUE(SameRect(WindowRectOf(Orb.OrbWindow), {474, 717, 551, 805}))
        << WindowRectOf(Orb.OrbWindow);
    // The button moves with the programs' buttons; the taskbar does not.
    SetWindowPos(start, nullptr, 446, 0, 44, 48, SWP_NOZORDER | SWP_NOACTIVATE);
    // HookedTaskbar is set only around the tick, so FastTick follows this taskbar's button, and
    // cleared so later tests never see this window's handle.
    HookedTaskbar = taskbar.Get();
    FastTick(nullptr, WM_TIMER, 0, 0);
    HookedTaskbar = nullptr;
    // At the button's new left of 446: 446 - 2 - 14 = 430, and y is unchanged at 717.
    EXPECT_TRUE(SameRect(WindowRectOf(Orb.OrbWindow), {430, 717, 507, 805}))
        << WindowRectOf(Orb.OrbWindow);
}

}  // namespace
