// The Start menu's state as the shell reports it. Wine has no launcher visibility source, so
// the reports come from a fake behind the shell's own interface; the orb follows them.
#define NTDDI_VERSION 0x06020000

#include <gtest/gtest.h>

#include <shobjidl.h>

#include "OrbPicture.h"
#include "ShellTaskBar.h"
#include "StartMenuWatch.h"
#include "UniqueHandle.h"

namespace {

// Answers as it is told and keeps the sink that the watch hands it, as the shell does.
class FakeLauncher : public IAppVisibility {
public:
    // Visible is what IsLauncherVisible hands back, while VisibleResult and AdviseResult let a
    // case make that query or the Advise call fail.
    BOOL Visible = FALSE;
    HRESULT VisibleResult = S_OK;
    HRESULT AdviseResult = S_OK;
    // Sink is the events interface the watch passed to Advise. It is kept without an AddRef so a
    // test can raise reports through it, and Unadvise clears it.
    IAppVisibilityEvents* Sink = nullptr;
    // Unadvised holds the cookie of the last Unadvise call and is 0 until one arrives. Tests
    // compare it with Cookie to see that the watch ended with the cookie it was given.
    DWORD Unadvised = 0;
    // References starts at 1 for the fixture's own copy, and the fake never deletes itself. Any
    // count above 1 is therefore a hold taken by the watch: tests expect 2 while watching and 1
    // otherwise.
    ULONG References = 1;

    // No other interface is offered, so the watch can use only the IAppVisibility pointer it was
    // given.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
    ULONG STDMETHODCALLTYPE Release() override { return --References; }
    HRESULT STDMETHODCALLTYPE GetAppVisibilityOnMonitor(HMONITOR,
                                                        MONITOR_APP_VISIBILITY* mode) override
    {
        *mode = MAV_UNKNOWN;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsLauncherVisible(BOOL* visible) override
    {
        *visible = Visible;
        return VisibleResult;
    }
    // A failing AdviseResult is returned before the sink is kept, so a refused watch leaves Sink
    // null.
    HRESULT STDMETHODCALLTYPE Advise(IAppVisibilityEvents* sink, DWORD* cookie) override
    {
        if (FAILED(AdviseResult))
            return AdviseResult;
        Sink = sink;
        *cookie = Cookie;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override
    {
        Unadvised = cookie;
        Sink = nullptr;
        return S_OK;
    }

    // The cookie is nonzero so that a recorded Unadvised of 42 cannot be mistaken for the initial
    // 0.
    static constexpr DWORD Cookie = 42;
};

// Changes counts the watch's callback calls. It is a global, so SetUp resets it for every test.
int Changes = 0;
void CountChange()
{
    ++Changes;
}

class StartMenuWatchTest : public testing::Test {
protected:
    void SetUp() override { Changes = 0; }
    // Ending the watch here keeps its global state out of the next test and drops its hold on
    // launcher_ before that member is destroyed.
    void TearDown() override { StopWatchingStartMenu(); }
    FakeLauncher launcher_;
};

TEST_F(StartMenuWatchTest, KnowsTheStateFromTheStartAndFollowsEachReport)
{
    // The second pass starts a watch while the first is still running. References must still be 2,
    // not 3, after it, and the starting state is read without calling the callback.
    for (const BOOL visible : {FALSE, TRUE}) {
        SCOPED_TRACE(visible ? "open at first" : "closed at first");
        launcher_.Visible = visible;
        ASSERT_TRUE(WatchStartMenu(&launcher_, CountChange));
        EXPECT_EQ(WatchedStartMenu(), visible ? LauncherState::Open : LauncherState::Closed);
        ASSERT_NE(launcher_.Sink, nullptr);
        EXPECT_EQ(launcher_.References, 2u) << "the watch holds the source";
        EXPECT_EQ(Changes, 0);
    }
    // After the second pass the state is Open, so each of these three reports is a change, and
    // each calls the callback once.
    launcher_.Sink->LauncherVisibilityChange(FALSE);
    EXPECT_EQ(WatchedStartMenu(), LauncherState::Closed);
    launcher_.Sink->LauncherVisibilityChange(TRUE);
    EXPECT_EQ(WatchedStartMenu(), LauncherState::Open);
    launcher_.Sink->LauncherVisibilityChange(FALSE);
    EXPECT_EQ(WatchedStartMenu(), LauncherState::Closed);
    EXPECT_EQ(Changes, 3);
}

TEST_F(StartMenuWatchTest, EndingTheWatchLetsGoAndForgets)
{
    launcher_.Visible = TRUE;
    ASSERT_TRUE(WatchStartMenu(&launcher_, CountChange));
    // The sink is copied before the watch ends, so a report can be sent through it afterwards.
    IAppVisibilityEvents* sink = launcher_.Sink;
    StopWatchingStartMenu();
    EXPECT_EQ(launcher_.Unadvised, FakeLauncher::Cookie);
    EXPECT_EQ(launcher_.References, 1u);
    EXPECT_EQ(WatchedStartMenu(), LauncherState::Unknown);
    // A report already on its way when the watch ended.
    sink->LauncherVisibilityChange(TRUE);
    EXPECT_EQ(WatchedStartMenu(), LauncherState::Unknown);
    EXPECT_EQ(Changes, 0);
}

TEST_F(StartMenuWatchTest, ASourceThatCannotAnswerOrTakeTheWatchLeavesTheStateUnknown)
{
    // Each case fails exactly one of the two calls the watch makes on its source: the visibility
    // query or Advise.
    const struct {
        const char* name;
        HRESULT visible;
        HRESULT advise;
    } cases[] = {
        {"no answer", E_FAIL, S_OK},
        {"no watch", S_OK, E_NOTIMPL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher_.VisibleResult = c.visible;
        launcher_.AdviseResult = c.advise;
        launcher_.Visible = TRUE;
        EXPECT_FALSE(WatchStartMenu(&launcher_, CountChange));
        EXPECT_EQ(WatchedStartMenu(), LauncherState::Unknown);
        // A count back at 1 means a failed start leaves no reference behind, whichever call
        // failed.
        EXPECT_EQ(launcher_.References, 1u) << "the source is held although no watch began";
        EXPECT_EQ(launcher_.Sink, nullptr);
    }
    EXPECT_FALSE(WatchStartMenu(nullptr, CountChange)) << "no source at all";
    EXPECT_EQ(WatchedStartMenu(), LauncherState::Unknown);
}

// Real windows for the fallback; the reports come first where there are any.
class ReportedStartMenuTest : public StartMenuWatchTest {
protected:
    // RegisterClassA fails on every SetUp after the first because the class already exists; the
    // earlier registration stays usable, so its result is ignored.
    void SetUp() override
    {
        StartMenuWatchTest::SetUp();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LumekWatchTestWindow";
        RegisterClassA(&windowClass);
        menu_.Reset(CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10,
                                    nullptr, nullptr, windowClass.hInstance, nullptr));
        orb_.Reset(CreateWindowExA(0, windowClass.lpszClassName, "", WS_POPUP, 0, 0, 10, 10,
                                   nullptr, nullptr, windowClass.hInstance, nullptr));
        // Shell is reset to a default ShellWindows and then given only the menu window, so
        // StartMenuIsOpen has this window and nothing else to read.
        Shell = ShellWindows();
        Shell.StartMenuWindow = menu_.Get();
        Orb.OrbWindow = orb_.Get();
        Orb.Pressed = false;
    }
    void TearDown() override
    {
        // The watch is stopped before Shell and Orb are reset, so no late report can reach an orb
        // that is being cleared.
        StartMenuWatchTest::TearDown();
        Shell = ShellWindows();
        Orb.OrbWindow = nullptr;
        Orb.Pressed = false;
    }
    UniqueWindow menu_;
    UniqueWindow orb_;
};

TEST_F(ReportedStartMenuTest, TheReportOutweighsTheWindowAndPressesTheOrbAtOnce)
{
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(menu_.Get(), SW_SHOWNA);
    EXPECT_TRUE(StartMenuIsOpen()) << "no reports: the visible window is an open menu";
    // Windows 10 and 11 keep the closed menu visible.
    ASSERT_TRUE(WatchStartMenu(&launcher_, [] { FollowStartMenu(); }));
    EXPECT_FALSE(StartMenuIsOpen());
    launcher_.Sink->LauncherVisibilityChange(TRUE);
    EXPECT_TRUE(Orb.Pressed) << "the report did not press the orb";
    EXPECT_NE(GetWindowLongA(Orb.OrbWindow, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // With a report in hand, the window's visibility no longer matters in either direction.
    ShowWindow(menu_.Get(), SW_HIDE);
    EXPECT_TRUE(StartMenuIsOpen());
    launcher_.Sink->LauncherVisibilityChange(FALSE);
    EXPECT_FALSE(Orb.Pressed);
    StopWatchingStartMenu();
    ShowWindow(menu_.Get(), SW_SHOWNA);
    EXPECT_TRUE(StartMenuIsOpen()) << "the watch ended: the window counts again";
}

}  // namespace
