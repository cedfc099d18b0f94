// The uninstaller's first step over a scripted process list: how often it asks the copies to
// close, terminates, asks the user and pauses, whether the copies are gone at its end, and the
// real message it shows, found and closed as a user would.
#include "FakeProcesses.h"
#include "Layout.h"
#include "ScratchFolder.h"
#include "Support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const wchar_t OwnPath[] = L"C:\\Program Files\\Lumek\\KillMe.exe";
const wchar_t InstalledPath[] = L"C:\\Program Files\\Lumek\\Lumek.exe";

int requests = 0;
void CountRequest() { ++requests; }

// A pause unlike the real one, so that the pauses recorded can only come from the pacing given.
constexpr DWORD TestPause = 7;

PassPacing TestPacing(int maxPasses)
{
    PassPacing pacing = RecordedPacing(maxPasses);
    pacing.pauseMilliseconds = TestPause;
    return pacing;
}

// The real bound, over a copy that will not stop: five seconds of passes for it to close, then
// forty passes of termination, each followed by a pause of a quarter of a second.
TEST(StandardPacing, GivesUpAfterFiveSecondsToCloseAndTenSecondsOfTerminations)
{
    FakeProcessList list;
    list.processes = {Refusing(InstalledPath)};
    PassPacing standard = StandardPassPacing;
    ASSERT_NE(standard.pause, nullptr);
    ASSERT_NE(standard.pauseMilliseconds, TestPause);
    standard.pause = RecordedPacing().pause;
    requests = 0;
    EXPECT_FALSE(StopOtherInstances(list, OwnPath, standard, &CountRequest));
    EXPECT_EQ(list.CloseRequests(), std::vector<int>{1});
    EXPECT_EQ(list.Terminations(), std::vector<int>{40});
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(pauses, std::vector<DWORD>(20 + 40, 250));
}

struct StopCase {
    const char* what;
    std::vector<FakeProcess> processes;
    std::vector<int> closeRequests;
    std::vector<int> terminations;
    int requests;
    size_t pauses;
    bool stopped;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class Stop : public testing::TestWithParam<StopCase> {};

// Two passes to close, three of termination.
TEST_P(Stop, AsksToCloseTerminatesAsksTheUserAndPausesAsTheCopiesAnswer)
{
    const StopCase& c = GetParam();
    FakeProcessList list;
    list.processes = c.processes;
    requests = 0;
    EXPECT_EQ(StopOtherInstances(list, OwnPath, TestPacing(3), &CountRequest), c.stopped);
    EXPECT_EQ(list.CloseRequests(), c.closeRequests);
    EXPECT_EQ(list.Terminations(), c.terminations);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(pauses, std::vector<DWORD>(c.pauses, TestPause));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stop,
    testing::Values(
        StopCase{"no copy running: no message, no pause", {}, {}, {}, 0, 0, true},
        StopCase{"the uninstaller's own file never counts", {Closing(OwnPath)}, {0}, {0}, 0, 0,
                 true},
        StopCase{"a copy that closes when asked is not terminated", {Closing(InstalledPath)},
                 {1}, {0}, 0, 0, true},
        StopCase{"a copy that does not answer is given the close passes, then terminated",
                 {Deaf(InstalledPath)}, {1}, {1}, 0, 3, true},
        StopCase{"a copy without an orb is terminated at once", {Copy(InstalledPath)}, {0}, {1},
                 0, 1, true},
        StopCase{"each copy is asked once, the one that answers is not terminated",
                 {Closing(InstalledPath), Deaf(L"D:\\Lumek.exe")}, {1, 1}, {0, 1}, 0, 3, true},
        StopCase{"a copy that survives is terminated on every pass, then the user hears once",
                 {Stubborn(InstalledPath)}, {0}, {3}, 1, 3, false},
        StopCase{"a failing termination asks the user once, on the first pass",
                 {Unstoppable(InstalledPath)}, {0}, {3}, 1, 3, false},
        StopCase{"a copy that refuses everything: asked to close, waited for, then the user "
                 "hears once",
                 {Refusing(InstalledPath)}, {1}, {3}, 1, 5, false}));

TEST(StopWithoutUser, NeverAsksAndStillGivesUp)
{
    FakeProcessList list;
    list.processes = {Refusing(InstalledPath)};
    EXPECT_FALSE(StopOtherInstances(list, OwnPath, TestPacing(3), nullptr));
    EXPECT_EQ(list.Terminations(), std::vector<int>{3});
}

class Survivors : public testing::TestWithParam<FakeProcess (*)(const wchar_t* path)> {};

// The files of an installation, and the registry after them, stay for another try; the user
// hears of it once.
TEST_P(Survivors, LeaveEverythingInPlaceAndEndTheUninstallWithOneMessage)
{
    const ScratchFolder folder(L"lumek uninstall");
    ASSERT_TRUE(CreateDirectoryW((folder.Path() + ResourcesFolder).c_str(), nullptr));
    for (const std::wstring& file : {std::wstring(ProductFile), std::wstring(HookLibraryFile),
                                     std::wstring(UninstallerFile),
                                     std::wstring(ResourcesFolder) + L"\\" + ImageFile})
        ASSERT_TRUE(WriteBytes(folder.Path() + file, "bytes"));
    const std::vector<std::wstring> installed = folder.Names();
    const std::vector<std::wstring> resources = folder.Names(std::wstring(ResourcesFolder) + L"\\");
    FakeProcessList list;
    list.processes = {GetParam()((folder.Path() + ProductFile).c_str())};
    requests = 0;

    EXPECT_EQ(Uninstall(folder.Path() + UninstallerFile, list, TestPacing(2), &CountRequest),
              ProductStillRunning);
    EXPECT_EQ(list.Terminations(), std::vector<int>{2});
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(folder.Names(), installed);
    EXPECT_EQ(folder.Names(std::wstring(ResourcesFolder) + L"\\"), resources);
}

INSTANTIATE_TEST_SUITE_P(Cases, Survivors, testing::Values(&Stubborn, &Unstoppable, &Refusing));

// Closes every "Lumek detected" box that appears, as the user would, and keeps its text.
class BoxCloser {
public:
    BoxCloser() : thread_([this] { Run(); }) {}
    ~BoxCloser() { Finish(); }

    // Stops watching; the texts of the boxes closed so far.
    std::vector<std::wstring> Finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return texts_;
    }

private:
    void Run()
    {
        while (!stop_) {
            // The box is found by its caption while it is still being built: it is read and
            // closed only once it shows, as a user sees it.
            HWND box = FindWindowW(L"#32770", L"Lumek detected");
            if (box && IsWindowVisible(box)) {
                wchar_t text[128] = {};
                GetDlgItemTextW(box, 0xFFFF, text, 128);
                texts_.push_back(text);
                SendMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(20);
        }
    }

    std::vector<std::wstring> texts_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(StopMessage, ShowsOncePerRunAndWaitsForTheUser)
{
    FakeProcessList list;
    list.processes = {Unstoppable(InstalledPath)};
    BoxCloser closer;
    EXPECT_FALSE(StopOtherInstances(list, OwnPath, TestPacing(3), &AskToShutDownLumek));
    EXPECT_EQ(closer.Finish(), std::vector<std::wstring>{L"Please shutdown Lumek"});
    EXPECT_EQ(list.Terminations(), std::vector<int>{3});
}

}  // namespace
