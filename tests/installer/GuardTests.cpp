// The running-instance guard and the two process procedures, over a scripted process list.
// Versions are read from real executables: the installer itself, the two stand-ins for an
// installed product (one of its version, one of another) and a program without a version.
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
const wchar_t Unversioned[] = L"LumekDllLoader.exe";

// Distinct from the real pause, so that the pauses seen can only be the ones passed in.
const DWORD TestPauseMilliseconds = 7;

PassPacing TestPacing()
{
    PassPacing pacing = RecordedPacing();
    pacing.pauseMilliseconds = TestPauseMilliseconds;
    return pacing;
}

struct GuardCase {
    const char* what;
    std::vector<FakeProcess> processes;
    const wchar_t* installedProduct;
    GuardOutcome outcome;
    std::vector<int> terminations;
    bool tableUnreadable = false;
    // The installer's own file, when it is not the installer.
    const wchar_t* ownFile = nullptr;
    WORD carriedMachine = IMAGE_FILE_MACHINE_I386;
};

void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.what; }

class Guard : public testing::TestWithParam<GuardCase> {};

TEST_P(Guard, EndsProceedsOrTerminatesAsTheVersionsSay)
{
    const GuardCase& c = GetParam();
    FakeProcessList list;
    list.processes = c.processes;
    list.tableUnreadable = c.tableUnreadable;
    const std::wstring own = c.ownFile ? Fixture(c.ownFile) : Installer();
    EXPECT_EQ(GuardRunningCopies(list, own, Fixture(c.installedProduct), c.carriedMachine,
                                 TestPacing()),
              c.outcome);
    EXPECT_EQ(list.Terminations(), c.terminations);
    // A run that ends leaves the running copies alone.
    if (c.outcome == GuardOutcome::EndRun) {
        EXPECT_EQ(list.CloseRequests(), std::vector<int>(c.processes.size(), 0));
    }
    int terminatingPasses = 0;
    for (const int count : c.terminations)
        terminatingPasses = std::max(terminatingPasses, count);
    EXPECT_EQ(pauses, std::vector<DWORD>(terminatingPasses, TestPauseMilliseconds));
}

// The installer's own path in another letter case, as the process table may give it.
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
        GuardCase{"an installer whose version cannot be read never counts as the same version",
                  {Copy(InstalledPath)}, Unversioned, GuardOutcome::Proceed, {1}, false,
                  Unversioned},
        GuardCase{"nor does it with no installed product",
                  {Copy(InstalledPath)}, NoProduct, GuardOutcome::Proceed, {1}, false,
                  Unversioned},
        GuardCase{"a copy of another version is terminated, then the run goes on",
                  {Copy(InstalledPath)}, OtherVersion, GuardOutcome::Proceed, {1}},
        GuardCase{"a copy of the installed version built for another machine is terminated",
                  {Copy(InstalledPath)}, SameVersion, GuardOutcome::Proceed, {1}, false, nullptr,
                  IMAGE_FILE_MACHINE_AMD64},
        GuardCase{"with no installed product every copy is of another version",
                  {Copy(InstalledPath), Copy(L"D:\\Old\\lumek.exe")}, NoProduct,
                  GuardOutcome::Proceed, {1, 1}},
        GuardCase{"the installer's own file never counts, whatever its letter case",
                  {Copy(OwnPathShouted().c_str())}, SameVersion, GuardOutcome::Proceed, {0}},
        GuardCase{"a process whose path cannot be read never counts", {Unreadable()},
                  SameVersion, GuardOutcome::Proceed, {0}},
        GuardCase{"nor is it terminated beside a copy that is", {Copy(InstalledPath), Unreadable()},
                  OtherVersion, GuardOutcome::Proceed, {1, 0}},
        GuardCase{"a process table that cannot be read lets the run go on", {Copy(InstalledPath)},
                  SameVersion, GuardOutcome::Proceed, {0}, true},
        GuardCase{"a copy that closes when asked is never terminated", {Closing(InstalledPath)},
                  OtherVersion, GuardOutcome::Proceed, {0}},
        GuardCase{"nor asked when it is of the installed version", {Closing(InstalledPath)},
                  SameVersion, GuardOutcome::EndRun, {0}},
        GuardCase{"a copy that survives every termination ends the run after the bound",
                  {Stubborn(InstalledPath)}, OtherVersion, GuardOutcome::GaveUp, {3}},
        GuardCase{"a failing termination is ignored; copies after it are never reached",
                  {Unstoppable(InstalledPath), Copy(L"D:\\Lumek.exe")}, OtherVersion,
                  GuardOutcome::GaveUp, {3, 0}}));

// The real bound, behind the message that a running Lumek could not be closed "within about
// 10 seconds": 40 passes, each followed by a pause of 250 ms.
TEST(StandardPacing, GivesUpAfterTenSecondsOfPasses)
{
    FakeProcessList list;
    list.processes = {Stubborn(InstalledPath)};
    PassPacing standard = StandardPassPacing;
    ASSERT_NE(standard.pause, nullptr);
    standard.pause = RecordedPacing().pause;
    EXPECT_EQ(GuardRunningCopies(list, Installer(), Fixture(OtherVersion), IMAGE_FILE_MACHINE_I386,
                                 standard),
              GuardOutcome::GaveUp);
    EXPECT_EQ(list.Terminations(), std::vector<int>{40});
    EXPECT_EQ(pauses, std::vector<DWORD>(40, 250));
}

// Whether the installed product counts as the carried version, read from real files; also
// from copies in a folder whose name lies outside the ANSI code page.
TEST(CarriedVersion, IsTheSameOnlyWhenTheCarriedVersionCanBeRead)
{
    const ScratchFolder scratch(L"lumek versions");
    const std::wstring folder = scratch.Path() + L"Lu\u2603k \u041f\u0430\u043f\u043a\u0430\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Fixture(SameVersion).c_str(), (folder + L"Lumek.exe").c_str(), TRUE));
    ASSERT_TRUE(CopyFileW(Installer().c_str(), (folder + L"LumekSetup.exe").c_str(), TRUE));
    const struct {
        const char* what;
        std::wstring installed;
        std::wstring carrier;
        bool same;
    } cases[] = {
        {"the same version", Fixture(SameVersion), Installer(), true},
        {"another version", Fixture(OtherVersion), Installer(), false},
        {"no installed product", Fixture(NoProduct), Installer(), false},
        {"an installed product without a version", Fixture(Unversioned), Installer(), false},
        {"a carrier without a version, whatever is installed", Fixture(Unversioned),
         Fixture(Unversioned), false},
        {"a carrier that cannot be found, nor the product", Fixture(NoProduct), Fixture(NoProduct),
         false},
        {"both in a folder outside the ANSI code page", folder + L"Lumek.exe",
         folder + L"LumekSetup.exe", true},
        {"a version that differs only in letter case", Fixture(L"VersionUpperCase.exe"),
         Fixture(L"VersionLowerCase.exe"), false},
        {"the same version text, letter case included", Fixture(L"VersionLowerCase.exe"),
         Fixture(L"VersionLowerCase.exe"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HasCarriedVersion(c.installed, c.carrier), c.same);
    }
}

// The carried version is not enough: the installed product must be built for the machine of the
// build that this Windows gets. The 64-bit product is the build's own, of the carried version.
TEST(CarriedProduct, IsTheCarriedVersionBuiltForTheCarriedMachine)
{
    const std::wstring product64 = BuildFolder("LUMEK_BIN64") + L"\\Lumek.exe";
    const struct {
        const char* what;
        std::wstring installed;
        WORD carriedMachine;
        bool carried;
    } cases[] = {
        {"32-bit where the 32-bit build belongs", Fixture(SameVersion), IMAGE_FILE_MACHINE_I386,
         true},
        {"32-bit where the 64-bit build belongs", Fixture(SameVersion), IMAGE_FILE_MACHINE_AMD64,
         false},
        {"64-bit where the 64-bit build belongs", product64, IMAGE_FILE_MACHINE_AMD64, true},
        {"64-bit where the 32-bit build belongs", product64, IMAGE_FILE_MACHINE_I386, false},
        {"another version of the right machine", Fixture(OtherVersion), IMAGE_FILE_MACHINE_I386,
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCarriedProduct(c.installed, Installer(), c.carriedMachine), c.carried) << c.what;
}

TEST(OtherInstances, CountsEveryCopyButTheOwnFileAndThoseWhosePathCannotBeRead)
{
    FakeProcessList list;
    list.processes = {Copy(L"c:\\downloads\\lumek.exe"), Copy(InstalledPath), Unreadable(),
                      Copy(L"D:\\Lumek.exe")};
    EXPECT_EQ(CountOtherInstances(list, L"C:\\Downloads\\Lumek.EXE"), 2);
    EXPECT_TRUE(TerminateOtherInstances(list, L"C:\\Downloads\\Lumek.EXE"));
    EXPECT_EQ(list.Terminations(), (std::vector<int>{0, 1, 0, 1}));
}

TEST(OtherInstances, AnUnreadableProcessTableCountsNothingAndTerminatesNothing)
{
    FakeProcessList list;
    list.processes = {Copy(InstalledPath)};
    list.tableUnreadable = true;
    EXPECT_EQ(CountOtherInstances(list, Installer()), 0);
    EXPECT_FALSE(TerminateOtherInstances(list, Installer()));
    EXPECT_EQ(list.Terminations(), std::vector<int>{0});
}

}  // namespace
