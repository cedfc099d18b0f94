// What the uninstaller removes from its folder, on real files: the installer's files and
// nothing else; and how it tells that a registry entry names its folder.
#include "FakeProcesses.h"
#include "Layout.h"
#include "ScratchFolder.h"
#include "Support.h"

#include <gtest/gtest.h>

namespace {

// Runs Uninstall on scratch folders of real files and checks which names are left, then tests
// IsSameFolder and StartsProductIn against tables of spellings. Each Removal case creates its
// folders first and then its files. It uninstalls with a process list in which nothing runs, so
// NoUser, the prompt callback, must never be called. Then it compares the top-level and
// resources-folder names with what should remain. Installation lists the installer's files, and
// With adds a user's files to that list.
void NoUser() { ADD_FAILURE() << "the user was asked with no copy running"; }

const std::wstring Resources = std::wstring(ResourcesFolder) + L"\\";

struct RemovalCase {
    const char* what;
    std::vector<std::wstring> foldersBefore;
    std::vector<std::wstring> filesBefore;
    std::vector<std::wstring> left;
    std::vector<std::wstring> resourcesLeft;
};

// Lets gtest name a failing case by its what text instead of dumping its bytes.
void PrintTo(const RemovalCase& c, std::ostream* out) { *out << c.what; }

class Removal : public testing::TestWithParam<RemovalCase> {};

TEST_P(Removal, TakesOnlyWhatTheInstallerWrote)
{
    const RemovalCase& c = GetParam();
    const ScratchFolder folder(L"lumek removal");
    // Folders are made before files, and in list order, so that a parent such as ResourcesFolder
    // exists before Resources + "images" and the files inside it.
    for (const std::wstring& name : c.foldersBefore)
        ASSERT_TRUE(CreateDirectoryW((folder / name).c_str(), nullptr));
    for (const std::wstring& name : c.filesBefore)
        ASSERT_TRUE(WriteBytes(folder / name, "bytes"));
    FakeProcessList nothingRuns;

    // Its own file is no running program here, so it goes too.
    EXPECT_EQ(Uninstall(folder / UninstallerFile, nothingRuns, RecordedPacing(), &NoUser),
              Uninstalled);
    // An extra or missing name on either side fails, so anything removed beyond the installer's
    // files shows up here.
    EXPECT_EQ(folder.Names(), c.left);
    EXPECT_EQ(folder.Names(Resources), c.resourcesLeft);
}

const std::vector<std::wstring> Installation = {ProductFile, HookLibraryFile, UninstallerFile,
                                                Resources + ImageFile};

// Takes files by value, so Installation itself stays unchanged for the other cases.
std::vector<std::wstring> With(std::vector<std::wstring> files,
                               const std::vector<std::wstring>& more)
{
    files.insert(files.end(), more.begin(), more.end());
    return files;
}

// In the third case only exact installer paths go. "Lumek.exe.bak" and "Flag.png.orig" share a
// prefix with installer files but stay, and so does "Lumek\Lumek.exe", whose name matches but sits
// one folder down.
INSTANTIATE_TEST_SUITE_P(
    Cases, Removal,
    testing::Values(
        RemovalCase{"an installation: everything goes", {ResourcesFolder}, Installation, {}, {}},
        RemovalCase{"a user's files beside and in the resources folder stay",
                    {ResourcesFolder, Resources + L"images"},
                    With(Installation, {L"notes.txt", Resources + L"thesis.tex",
                                        Resources + L"images\\figure.png"}),
                    {ResourcesFolder, L"notes.txt"}, {L"images", L"thesis.tex"}},
        RemovalCase{"a user's folder of the product's name: only the installer's names go",
                    {ResourcesFolder, L"Lumek"},
                    {L"Lumek.exe.bak", Resources + L"Flag.png.orig", L"Lumek\\Lumek.exe"},
                    {L"Lumek", L"Lumek.exe.bak", ResourcesFolder}, {L"Flag.png.orig"}}));

TEST(SameFolder, IsTheSameFolderHoweverItIsWritten)
{
    const ScratchFolder scratch(L"lumek same folder");
    const std::wstring folder = scratch / L"Lumek";
    const std::wstring other = scratch / L"Other";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(other.c_str(), nullptr));
    std::wstring shouted = folder;
    // Upper-cases the path in place, so it differs from folder only in letter case.
    CharUpperBuffW(&shouted[0], static_cast<DWORD>(shouted.size()));
    const struct {
        const char* what;
        std::wstring named;
        bool same;
    } cases[] = {
        {"the same text", folder, true},
        {"with a trailing backslash", folder + L"\\", true},
        {"in another letter case", shouted, true},
        {"through its parent", folder + L"\\..\\Lumek", true},
        {"another folder", other, false},
        {"a folder that does not exist", scratch / L"Gone", false},
        {"nothing", L"", false},
    };
    // Every spelling is compared with the existing folder. A folder that does not exist and an
    // empty name must both be false.
    for (const auto& c : cases)
        EXPECT_EQ(IsSameFolder(c.named, folder), c.same) << c.what;
}

TEST(AutostartCommand, StartsTheProductInTheFolderOnlyWhenItNamesItsProductThere)
{
    const ScratchFolder scratch(L"lumek autostart");
    const std::wstring folder = scratch / L"Lumek";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((scratch / L"Other").c_str(), nullptr));
    const std::wstring product = folder + L"\\" + ProductFile;
    const struct {
        const char* what;
        std::wstring command;
        bool starts;
    } cases[] = {
        {"in quotes, as the product writes it", L"\"" + product + L"\"", true},
        {"bare", product, true},
        {"the file name in another letter case", folder + L"\\LUMEK.EXE", true},
        {"the product of another folder", L"\"" + scratch / L"Other\\Lumek.exe" + L"\"", false},
        {"another program of the folder", L"\"" + folder + L"\\KillMe.exe\"", false},
        {"a file name alone", ProductFile, false},
        {"nothing", L"", false},
    };
    // Only the product's own file directly in the folder counts, quoted or bare and in any letter
    // case. The same name in another folder, another program, or a bare file name must not.
    for (const auto& c : cases)
        EXPECT_EQ(StartsProductIn(c.command, folder), c.starts) << c.what;
}

}  // namespace
