// The uninstaller's first step over a scripted process list: how often it terminates, asks
// the user and pauses, whether the copies are gone at its end, and the real message it shows,
// found and closed as a user would.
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

TEST(Pacing, TheRealBoundIsFortyPassesWithAQuarterSecondPauseAfterEach)
{
    EXPECT_EQ(StandardPassPacing.maxPasses, 40);
    EXPECT_EQ(StandardPassPacing.pauseMilliseconds, 250u);
    EXPECT_NE(TestPause, StandardPassPacing.pauseMilliseconds);
}

struct StopCase {
    const char* what;
    std::vector<FakeProcess> processes;
    std::vector<int> terminations;
    int requests;
    size_t pauses;
    bool stopped;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class Stop : public testing::TestWithParam<StopCase> {};

TEST_P(Stop, TerminatesAsksAndPausesAsTheCopiesAnswer)
{
    const StopCase& c = GetParam();
    FakeProcessList list;
    list.processes = c.processes;
    requests = 0;
    EXPECT_EQ(StopRunningCopies(list, OwnPath, TestPacing(3), &CountRequest), c.stopped);
    EXPECT_EQ(list.Terminations(), c.terminations);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(pauses, std::vector<DWORD>(c.pauses, TestPause));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stop,
    testing::Values(
        StopCase{"no copy running: no message, no pause", {}, {}, 0, 0, true},
        StopCase{"the uninstaller's own file never counts", {Copy(OwnPath)}, {0}, 0, 0, true},
        StopCase{"a copy that ends on the first termination", {Copy(InstalledPath)}, {1}, 0, 1,
                 true},
        StopCase{"a copy that survives is terminated on every pass up to the bound",
                 {Stubborn(InstalledPath)}, {3}, 0, 3, false},
        StopCase{"a failing termination asks the user on every pass up to the bound",
                 {Unstoppable(InstalledPath)}, {3}, 3, 3, false}));

struct ReturnValueCase {
    const char* what;
    VARTYPE type;
    LONG number;
    bool terminated;
};

void PrintTo(const ReturnValueCase& c, std::ostream* out) { *out << c.what; }

class TerminateReturnValue : public testing::TestWithParam<ReturnValueCase> {};

// Wine's Win32_Process has no Terminate method: what the real walk makes of the method's
// ReturnValue is shown on the values themselves.
TEST_P(TerminateReturnValue, OnlyZeroCountsAsTerminated)
{
    const ReturnValueCase& c = GetParam();
    VARIANT value;
    VariantInit(&value);
    value.vt = c.type;
    value.lVal = c.number;
    EXPECT_EQ(TerminateReportsSuccess(value), c.terminated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminateReturnValue,
    testing::Values(ReturnValueCase{"0: terminated", VT_I4, 0, true},
                    ReturnValueCase{"0 as an unsigned number", VT_UI4, 0, true},
                    ReturnValueCase{"2: access denied", VT_I4, 2, false},
                    ReturnValueCase{"3: insufficient privilege", VT_I4, 3, false},
                    ReturnValueCase{"8: unknown failure", VT_UI4, 8, false},
                    ReturnValueCase{"null", VT_NULL, 0, false},
                    ReturnValueCase{"no value", VT_EMPTY, 0, false}));

struct SurvivorCase {
    const char* what;
    FakeProcess (*copy)(const wchar_t* path);
    int requests;
};

void PrintTo(const SurvivorCase& c, std::ostream* out) { *out << c.what; }

class Survivors : public testing::TestWithParam<SurvivorCase> {};

// The files of an installation, and the registry after them, stay for another try; the user
// hears once more at the end.
TEST_P(Survivors, LeaveEverythingInPlaceAndEndTheUninstallWithTheMessage)
{
    const SurvivorCase& c = GetParam();
    const ScratchFolder folder(L"lumek uninstall");
    ASSERT_TRUE(CreateDirectoryW((folder.Path() + ResourcesFolder).c_str(), nullptr));
    for (const std::wstring& file : {std::wstring(ProductFile), std::wstring(HookLibraryFile),
                                     std::wstring(UninstallerFile),
                                     std::wstring(ResourcesFolder) + L"\\" + ImageFile})
        ASSERT_TRUE(WriteBytes(folder.Path() + file, "bytes"));
    const std::vector<std::wstring> installed = folder.Names();
    const std::vector<std::wstring> resources = folder.Names(std::wstring(ResourcesFolder) + L"\\");
    FakeProcessList list;
    list.processes = {c.copy((folder.Path() + ProductFile).c_str())};
    requests = 0;

    EXPECT_EQ(Uninstall(folder.Path() + UninstallerFile, list, TestPacing(2), &CountRequest),
              ProductStillRunning);
    EXPECT_EQ(list.Terminations(), std::vector<int>{2});
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(folder.Names(), installed);
    EXPECT_EQ(folder.Names(std::wstring(ResourcesFolder) + L"\\"), resources);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Survivors,
    testing::Values(SurvivorCase{"a copy that outlives its termination", &Stubborn, 1},
                    SurvivorCase{"a copy whose termination fails", &Unstoppable, 3}));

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

TEST(StopMessage, ShowsOnEachFailingPassAndWaitsForTheUser)
{
    FakeProcessList list;
    list.processes = {Unstoppable(InstalledPath)};
    BoxCloser closer;
    EXPECT_FALSE(StopRunningCopies(list, OwnPath, TestPacing(2), &AskToShutDownLumek));
    EXPECT_EQ(closer.Finish(),
              (std::vector<std::wstring>{L"Please shutdown Lumek", L"Please shutdown Lumek"}));
    EXPECT_EQ(list.Terminations(), std::vector<int>{2});
}

}  // namespace
