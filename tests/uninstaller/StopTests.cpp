// The uninstaller's first step over a scripted process list: how often it terminates, asks
// the user and pauses, and the real message it shows, found and closed as a user would.
#include "FakeProcesses.h"
#include "Support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

const wchar_t OwnPath[] = L"C:\\Program Files\\Lumek\\KillMe.exe";
const wchar_t InstalledPath[] = L"C:\\Program Files\\Lumek\\Lumek.exe";

int requests = 0;
void CountRequest() { ++requests; }

struct StopCase {
    const char* what;
    std::vector<FakeProcess> processes;
    std::vector<int> terminations;
    int requests;
    size_t pauses;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class Stop : public testing::TestWithParam<StopCase> {};

TEST_P(Stop, TerminatesAsksAndPausesAsTheCopiesAnswer)
{
    const StopCase& c = GetParam();
    FakeProcessList list;
    list.processes = c.processes;
    requests = 0;
    StopRunningCopies(list, OwnPath, RecordedPacing(3), &CountRequest);
    EXPECT_EQ(list.Terminations(), c.terminations);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(pauses, std::vector<DWORD>(c.pauses, 250));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stop,
    testing::Values(
        StopCase{"no copy running: no message, no pause", {}, {}, 0, 0},
        StopCase{"the uninstaller's own file never counts", {Copy(OwnPath)}, {0}, 0, 0},
        StopCase{"a copy that ends on the first termination", {Copy(InstalledPath)}, {1}, 0, 1},
        StopCase{"a copy that survives is terminated on every pass up to the bound",
                 {Stubborn(InstalledPath)}, {3}, 0, 3},
        StopCase{"a failing termination asks the user on every pass up to the bound",
                 {Unstoppable(InstalledPath)}, {3}, 3, 3}));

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
    StopRunningCopies(list, OwnPath, RecordedPacing(2), &AskToShutDownLumek);
    EXPECT_EQ(closer.Finish(),
              (std::vector<std::wstring>{L"Please shutdown Lumek", L"Please shutdown Lumek"}));
    EXPECT_EQ(list.Terminations(), std::vector<int>{2});
}

}  // namespace
