// The running-instance guard and the two process procedures, over a scripted process list.
// Versions are read from real executables: the installer itself and the two stand-ins for
// an installed product (one of its version, one of another).
#include "FakeProcesses.h"
#include "Guard.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

std::wstring Installer() { return BuildFolder("LUMEK_BIN") + L"\\LumekSetup.exe"; }
std::wstring Fixture(const wchar_t* name) { return BuildFolder("LUMEK_FIXTURES") + L"\\" + name; }

const wchar_t InstalledPath[] = L"C:\\Program Files\\Lumek\\Lumek.exe";
const wchar_t SameVersion[] = L"LumekSameVersion.exe";
const wchar_t OtherVersion[] = L"LumekOtherVersion.exe";
const wchar_t NoProduct[] = L"NoSuchProduct.exe";

struct GuardCase {
    const char* what;
    std::vector<FakeProcess> processes;
    const wchar_t* installedProduct;
    GuardOutcome outcome;
    std::vector<int> terminations;
    bool serviceDown = false;
    WORD carriedMachine = IMAGE_FILE_MACHINE_I386;
};

void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.what; }

class Guard : public testing::TestWithParam<GuardCase> {};

TEST_P(Guard, EndsProceedsOrTerminatesAsTheVersionsSay)
{
    const GuardCase& c = GetParam();
    FakeProcessList list;
    list.processes = c.processes;
    list.serviceDown = c.serviceDown;
    EXPECT_EQ(GuardRunningCopies(list, Installer(), Fixture(c.installedProduct), c.carriedMachine,
                                 RecordedPacing()),
              c.outcome);
    EXPECT_EQ(list.Terminations(), c.terminations);
    int terminatingPasses = 0;
    for (const int count : c.terminations)
        terminatingPasses = std::max(terminatingPasses, count);
    EXPECT_EQ(pauses, std::vector<DWORD>(terminatingPasses, 250));
}

// The installer's own path in another letter case, as WMI may report it.
std::wstring OwnPathShouted()
{
    std::wstring path = Installer();
    CharUpperBuffW(&path[0], static_cast<DWORD>(path.size()));
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Guard,
    testing::Values(
        GuardCase{"nothing runs", {}, OtherVersion, GuardOutcome::Proceed, {}},
        GuardCase{"a copy of the installed version ends the run", {Copy(InstalledPath)},
                  SameVersion, GuardOutcome::EndRun, {0}},
        GuardCase{"a copy of another version is terminated, then the run goes on",
                  {Copy(InstalledPath)}, OtherVersion, GuardOutcome::Proceed, {1}},
        GuardCase{"a copy of the installed version built for another machine is terminated",
                  {Copy(InstalledPath)}, SameVersion, GuardOutcome::Proceed, {1}, false,
                  IMAGE_FILE_MACHINE_AMD64},
        GuardCase{"with no installed product every copy is of another version",
                  {Copy(InstalledPath), Copy(L"D:\\Old\\lumek.exe")}, NoProduct,
                  GuardOutcome::Proceed, {1, 1}},
        GuardCase{"the installer's own file never counts, whatever its letter case",
                  {Copy(OwnPathShouted().c_str())}, SameVersion, GuardOutcome::Proceed, {0}},
        GuardCase{"a process without a path never counts", {WithoutPath()}, SameVersion,
                  GuardOutcome::Proceed, {0}},
        GuardCase{"a service that cannot be reached lets the run go on", {Copy(InstalledPath)},
                  SameVersion, GuardOutcome::Proceed, {0}, true},
        GuardCase{"an unreadable path makes the count fail, and the run goes on",
                  {Copy(InstalledPath), Unreadable()}, SameVersion, GuardOutcome::Proceed, {0, 0}},
        GuardCase{"a copy that survives every termination ends the run after the bound",
                  {Stubborn(InstalledPath)}, OtherVersion, GuardOutcome::GaveUp, {3}},
        GuardCase{"a failing termination is ignored; copies after it are never reached",
                  {Unstoppable(InstalledPath), Copy(L"D:\\Lumek.exe")}, OtherVersion,
                  GuardOutcome::GaveUp, {3, 0}}));

TEST(OtherInstances, CountsEveryCopyButTheOwnFileAndThoseWithoutPath)
{
    FakeProcessList list;
    list.processes = {Copy(L"c:\\downloads\\lumek.exe"), Copy(InstalledPath), WithoutPath(),
                      Copy(L"D:\\Lumek.exe")};
    EXPECT_EQ(CountOtherInstances(list, L"C:\\Downloads\\Lumek.EXE"), 2);
    EXPECT_TRUE(TerminateOtherInstances(list, L"C:\\Downloads\\Lumek.EXE"));
    EXPECT_EQ(list.Terminations(), (std::vector<int>{0, 1, 0, 1}));
}

TEST(OtherInstances, AnUnreadablePathStopsBothWalksWhereItIs)
{
    FakeProcessList list;
    list.processes = {Copy(InstalledPath), Unreadable(), Copy(L"D:\\Lumek.exe")};
    EXPECT_EQ(CountOtherInstances(list, Installer()), 0);
    EXPECT_FALSE(TerminateOtherInstances(list, Installer()));
    EXPECT_EQ(list.Terminations(), (std::vector<int>{1, 0, 0}));
}

TEST(OtherInstances, AFailingServiceCountsNothingAndTerminatesNothing)
{
    FakeProcessList list;
    list.processes = {Copy(InstalledPath)};
    list.serviceDown = true;
    EXPECT_EQ(CountOtherInstances(list, Installer()), 0);
    EXPECT_FALSE(TerminateOtherInstances(list, Installer()));
    EXPECT_EQ(list.Terminations(), std::vector<int>{0});
}

}  // namespace
