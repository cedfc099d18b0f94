// How the installer starts and ends, behind the seams where Wine lacks what Windows may offer
// or miss: the library search it confines first (SetDefaultDllDirectories, missing on Windows 7
// without its update), and how it starts the product at the end (the desktop shell's
// ShellExecute, which Wine does not serve, or a direct start).
#include "DllSearch.h"
#include "Launch.h"
#include "ShellPreparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the fake calls were asked to do, in order, and whether each of them works.
std::vector<std::wstring> calls;
struct Works {
    bool first;
    bool second;
} works;

BOOL WINAPI FakeSetDefaultDllDirectories(DWORD flags)
{
    calls.push_back(L"default " + std::to_wstring(flags));
    return works.first;
}

BOOL WINAPI FakeSetDllDirectory(LPCWSTR folder)
{
    calls.push_back(L"directory [" + std::wstring(folder ? folder : L"null") + L"]");
    return works.second;
}

TEST(DllSearch, IsConfinedToTheSystemFolderOrAtLeastLosesTheCurrentFolder)
{
    const std::wstring systemOnly = L"default " + std::to_wstring(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const struct {
        const char* what;
        bool present;
        Works works;
        DllSearch result;
        std::vector<std::wstring> calls;
    } cases[] = {
        {"where SetDefaultDllDirectories works, it alone", true, {true, true},
         DllSearch::SystemFolderOnly, {systemOnly}},
        {"where it is missing, the fallback", false, {true, true}, DllSearch::NoCurrentFolder,
         {L"directory []"}},
        {"where it fails, the fallback", true, {false, true}, DllSearch::NoCurrentFolder,
         {systemOnly, L"directory []"}},
        {"where neither works, nothing changes", true, {false, false}, DllSearch::Unchanged,
         {systemOnly, L"directory []"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        works = c.works;
        const DllSearchCalls fake = {c.present ? &FakeSetDefaultDllDirectories : nullptr,
                                     &FakeSetDllDirectory};
        EXPECT_EQ(ConfineDllSearch(fake), c.result);
        EXPECT_EQ(calls, c.calls);
    }
}

// A misspelt export name would make every system fall back without a sign. The fallback must be
// the system's own call: the folder it sets is the one the system then reports.
TEST(DllSearch, FindsTheSystemsCallWhereItHasOne)
{
    const DllSearchCalls system = SystemDllSearchCalls();
    EXPECT_NE(system.setDefaultDllDirectories, nullptr);
    const wchar_t folder[] = L"C:\\lumek dll search";
    ASSERT_TRUE(system.setDllDirectory(folder));
    wchar_t reported[MAX_PATH] = {};
    GetDllDirectoryW(MAX_PATH, reported);
    EXPECT_STREQ(reported, folder);
    // Back to the default search for the tests after this one.
    EXPECT_TRUE(system.setDllDirectory(nullptr));
}

bool FakeShellStart(const std::wstring& program, const std::wstring& folder)
{
    calls.push_back(L"shell " + program + L" in " + folder);
    return works.first;
}

bool FakeDirectStart(const std::wstring& program, const std::wstring& folder)
{
    calls.push_back(L"direct " + program + L" in " + folder);
    return works.second;
}

TEST(ProductStart, GoesThroughTheShellAndDirectlyOnlyWhereTheShellFails)
{
    const std::wstring program = L"C:\\Program Files\\Lumek\\Lumek.exe";
    const std::wstring folder = L"C:\\Program Files\\Lumek\\";
    const std::wstring shell = L"shell " + program + L" in " + folder;
    const std::wstring direct = L"direct " + program + L" in " + folder;
    const struct {
        const char* what;
        Works works;
        bool started;
        std::vector<std::wstring> calls;
    } cases[] = {
        {"the shell starts it: no direct start", {true, true}, true, {shell}},
        {"the shell cannot be reached: a direct start", {false, true}, true, {shell, direct}},
        {"neither starts it", {false, false}, false, {shell, direct}},
    };
    const ProgramStarters fake = {&FakeShellStart, &FakeDirectStart};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        works = c.works;
        EXPECT_EQ(StartAsTheShellWould(program, folder, fake), c.started);
        EXPECT_EQ(calls, c.calls);
    }
}

// The shell reached ahead of time: on a thread of its own, before the program is known; the
// program started on that thread, and only once handed over. The fakes reach no shell, so the
// start reaches for it once more.
DWORD runThread = 0;
UniqueKernelObject reached;

std::wstring ThreadNote() { return GetCurrentThreadId() == runThread ? L" on the run's thread" : L""; }

ComPtr<IShellDispatch2> FakeReach()
{
    calls.push_back(L"reach" + ThreadNote());
    SetEvent(reached.Get());
    return {};
}

bool FakeExecute(IShellDispatch2* shell, const std::wstring& program, const std::wstring& folder)
{
    calls.push_back(std::wstring(shell ? L"execute on a shell " : L"execute on no shell ") + program
                    + L" in " + folder + ThreadNote());
    return works.first;
}

TEST(ProductStart, TheShellIsReachedOnASecondThreadThatStartsTheProgramOnlyWhenHandedIt)
{
    runThread = GetCurrentThreadId();
    const std::wstring program = L"C:\\Lumek\\Lumek.exe";
    const std::wstring folder = L"C:\\Lumek\\";
    for (const bool shellStarts : {true, false}) {
        SCOPED_TRACE(shellStarts);
        calls.clear();
        works = {shellStarts, false};
        reached.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
        PrepareShellStart({&FakeReach, &FakeExecute});
        ASSERT_EQ(WaitForSingleObject(reached.Get(), 10000), WAIT_OBJECT_0);
        // Given time, the thread would have gone on had it not waited for the program.
        Sleep(50);
        EXPECT_EQ(calls, std::vector<std::wstring>{L"reach"});

        EXPECT_EQ(StartThroughPreparedShell(program, folder), shellStarts);
        EXPECT_EQ(calls, (std::vector<std::wstring>{
                             L"reach", L"reach",
                             L"execute on no shell " + program + L" in " + folder}));
    }
}

}  // namespace
