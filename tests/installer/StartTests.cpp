// How the installer starts and ends, behind the seams where Wine lacks what Windows may offer
// or miss: the library search it confines first (SetDefaultDllDirectories, missing on Windows 7
// without its update), and how it starts the product at the end (the desktop shell's
// ShellExecute, which Wine does not serve, or a direct start).
#include "DllSearch.h"
#include "Launch.h"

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

// A misspelt export name would make every system fall back without a sign.
TEST(DllSearch, FindsTheSystemsCallWhereItHasOne)
{
    const DllSearchCalls system = SystemDllSearchCalls();
    EXPECT_NE(system.setDefaultDllDirectories, nullptr);
    EXPECT_NE(system.setDllDirectory, nullptr);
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

}  // namespace
