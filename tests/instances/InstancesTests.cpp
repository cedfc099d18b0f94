// The process table as the installer and the uninstaller walk it, with real second processes:
// stand-ins for the product, run under a name of their own so that no other test's program is
// touched. They close when asked, or do not answer, or may not even be terminated.
#include "Instances.h"
#include "Layout.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// Quick, and long enough for a stand-in to end.
const PassPacing RealPacing = {20, 100, 3, &Sleep};

// The exit codes of a stand-in that ended by itself, and of one that was terminated.
constexpr DWORD ClosedExitCode = 0;
constexpr DWORD TerminatedExitCode = 1;

class RunningCopy {
public:
    RunningCopy(const ScratchFolder& folder, const std::wstring& name, const wchar_t* mode)
        : path_(folder / name)
    {
        const std::wstring fixture = BuildFolder("LUMEK_FIXTURES") + L"\\LumekRunningCopy.exe";
        EXPECT_TRUE(CopyFileW(fixture.c_str(), path_.c_str(), TRUE));
        std::wstring command = L"\"" + path_ + L"\" " + mode;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        EXPECT_TRUE(CreateProcessW(path_.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &started));
        process_.Reset(started.hProcess);
        CloseHandle(started.hThread);
        id_ = started.dwProcessId;
        // Its window is up once its message loop waits.
        EXPECT_EQ(WaitForInputIdle(process_.Get(), 10000), 0u);
    }
    // Ends a stand-in that is still there, through its own window.
    ~RunningCopy()
    {
        if (Running()) {
            PostMessageW(Orb(), WM_APP, 0, 0);
            WaitForSingleObject(process_.Get(), 10000);
        }
    }

    const std::wstring& Path() const { return path_; }
    bool Running() const { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
    DWORD ExitCode() const
    {
        WaitForSingleObject(process_.Get(), 10000);
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.Get(), &code);
        return code;
    }

private:
    HWND Orb() const
    {
        for (HWND orb = nullptr; (orb = FindWindowExA(nullptr, orb, OrbClassName, nullptr));) {
            DWORD owner = 0;
            GetWindowThreadProcessId(orb, &owner);
            if (owner == id_)
                return orb;
        }
        return nullptr;
    }

    std::wstring path_;
    UniqueKernelObject process_;
    DWORD id_ = 0;
};

// A name no other program of the test run has.
std::wstring UniqueName()
{
    return L"LumekCopy" + std::to_wstring(GetCurrentProcessId()) + L".exe";
}

int requests = 0;
void CountRequest() { ++requests; }

}  // namespace

TEST(ProcessTable, CountsTheCopiesOfItsNameByTheirPathsButTheOwnOne)
{
    const ScratchFolder folder(L"lumek table");
    const RunningCopy copy(folder, UniqueName(), L"closes");
    ProcessTable table(UniqueName());
    EXPECT_EQ(CountOtherInstances(table, L"C:\\Program Files\\Lumek\\Lumek.exe"), 1);
    std::wstring shouted = copy.Path();
    CharUpperBuffW(&shouted[0], static_cast<DWORD>(shouted.size()));
    EXPECT_EQ(CountOtherInstances(table, shouted), 0);
    ProcessTable otherName(L"no-such-program-7f3a.exe");
    EXPECT_EQ(CountOtherInstances(otherName, L"C:\\Lumek.exe"), 0);
}

TEST(ProcessTable, StopsEachCopyTheGentlestWayItAllows)
{
    const struct {
        const char* what;
        const wchar_t* mode;
        bool stopped;
        // Of a copy that was stopped.
        DWORD exitCode;
        int requests;
    } cases[] = {
        {"a copy that closes when asked is not terminated", L"closes", true, ClosedExitCode, 0},
        {"a copy that does not answer is terminated", L"ignores", true, TerminatedExitCode, 0},
        {"a copy that may not be terminated is left, and the user hears once", L"refuses", false,
         0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchFolder folder(L"lumek table");
        const RunningCopy copy(folder, UniqueName(), c.mode);
        ProcessTable table(UniqueName());
        requests = 0;
        EXPECT_EQ(StopOtherInstances(table, L"C:\\Lumek.exe", RealPacing, &CountRequest),
                  c.stopped);
        if (c.stopped) {
            EXPECT_EQ(copy.ExitCode(), c.exitCode);
        } else {
            EXPECT_TRUE(copy.Running());
        }
        EXPECT_EQ(requests, c.requests);
    }
}
