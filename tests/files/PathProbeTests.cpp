/*
 * Checks FileExists, DirExists, StripTrailingBackslash and EnsureDirectory against real folders
 * and files. Each PathProbes test builds its tree in its own ScratchFolder, made and removed with
 * the fixture, under a name with characters outside the ANSI code page, so a probe that narrowed
 * its path would miss. The tables fix the rules: DirExists accepts surrounding spaces and one
 * trailing backslash, and FileExists accepts neither. Both take wildcard patterns, and FileExists
 * is true for a directory as well.
 */
#include "ScratchFolder.h"
#include "UniqueHandle.h"
#include "modFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// A real folder tree in a scratch folder of each test, whose name lies outside the ANSI code
// page, where a conversion would put question marks:
//   Lumek Dir\Lumek.exe (a file), Lumek Dir\Resources\ (a directory).
class PathProbes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // create_directories returns true only when it made something, and CREATE_NEW fails on an
        // existing file, so both assert a fresh tree. The temporary handle closes at once, leaving
        // an empty file.
        ASSERT_TRUE(std::filesystem::create_directories(Dir() + L"\\Resources"));
        ASSERT_TRUE(UniqueFile(CreateFileW(File().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr)));
    }

    std::wstring Dir() const { return folder_ / L"Lumek Dir"; }
    std::wstring File() const { return Dir() + L"\\Lumek.exe"; }

    // Reads the attribute directly, so that the checks below do not rest on the probes under test.
    static bool IsDirectory(const std::wstring& path)
    {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    const ScratchFolder folder_{L"lumek files \u2603 \u041f\u0430\u043f\u043a\u0430"};
};

struct ProbeCase {
    const wchar_t* what;
    std::wstring path;
    bool fileExists;
    bool dirExists;
};

TEST_F(PathProbes, AnswerForFilesDirectoriesAndPatterns)
{
    // Every case asks both probes; the directory and wildcard cases show that a match on a folder
    // makes FileExists true as well.
    const ProbeCase cases[] = {
        {L"a file", File(), true, false},
        {L"a file with a trailing backslash", File() + L"\\", false, false},
        {L"a directory", Dir(), true, true},
        {L"a directory with a trailing backslash", Dir() + L"\\", false, true},
        // Only one backslash is stripped, and a search path may not end in one.
        {L"a directory with two trailing backslashes", Dir() + L"\\\\", false, false},
        {L"a nested directory", Dir() + L"\\Resources", true, true},
        {L"a directory in surrounding spaces", L"  " + Dir() + L"  ", false, true},
        {L"a directory with a backslash in spaces", L" " + Dir() + L"\\ ", false, true},
        {L"a * pattern matching the file", Dir() + L"\\Lum*.exe", true, false},
        {L"a ? pattern matching the file", Dir() + L"\\L?mek.exe", true, false},
        {L"a * pattern matching the directory", folder_ / L"Lumek*", true, true},
        {L"a pattern matching nothing", Dir() + L"\\*.dll", false, false},
        // As "L?mek.exe" in the ANSI code page it would match Lumek.exe.
        {L"a name outside the ANSI code page", Dir() + L"\\L\u2603mek.exe", false, false},
        {L"a missing file", Dir() + L"\\KillMe.exe", false, false},
        {L"a missing directory", folder_ / L"Absent", false, false},
        {L"the empty path", L"", false, false},
        {L"spaces only", L"   ", false, false},
    };
    for (const ProbeCase& probe : cases) {
        SCOPED_TRACE(probe.what);
        EXPECT_EQ(FileExists(probe.path), probe.fileExists);
        EXPECT_EQ(DirExists(probe.path), probe.dirExists);
    }
}

TEST(StripTrailingBackslash, TrimsSpacesThenRemovesOneBackslash)
{
    // In the fifth case only the final backslash goes: trimming touches the ends alone, and the
    // backslash before the space stays because just one is removed.
    const struct {
        std::wstring path;
        std::wstring stripped;
    } cases[] = {
        {L"C:\\Lumek\\", L"C:\\Lumek"},
        {L"C:\\Lumek\\\\", L"C:\\Lumek\\"},
        {L"C:\\Lumek", L"C:\\Lumek"},
        {L"  C:\\Program Files\\Lumek\\  ", L"C:\\Program Files\\Lumek"},
        {L"C:\\Lumek\\ \\", L"C:\\Lumek\\ "},
        {L"\\", L""},
        {L"   ", L""},
        {L"", L""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(StripTrailingBackslash(test.path), test.stripped) << "path [" << test.path << "]";
}

TEST_F(PathProbes, EnsureDirectoryCreatesMissingParentsWithOrWithoutBackslash)
{
    for (const std::wstring tail : {L"", L"\\"}) {
        // The tail's length, 0 or 1, ends the parent's name, so the second pass meets a missing
        // parent of its own rather than the one the first pass made.
        const std::wstring parent = folder_ / L"New Parent" + std::to_wstring(tail.size());
        SCOPED_TRACE(tail.empty() ? "without backslash" : "with backslash");
        ASSERT_FALSE(IsDirectory(parent));
        const std::wstring child = parent + L"\\\u0421\u043d\u0435\u0433 \u2603";
        EXPECT_TRUE(EnsureDirectory(child + tail));
        EXPECT_TRUE(IsDirectory(child));
    }
}

TEST_F(PathProbes, EnsureDirectoryStartsPastTheRootOfALongPath)
{
    // The long-path prefix comes before the drive; the new folder is then checked under its plain
    // path.
    const std::wstring deep = L"\\\\?\\" + folder_ / L"Long\\Deep\\";
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(IsDirectory(folder_ / L"Long\\Deep"));
}

TEST_F(PathProbes, EnsureDirectoryOnAnExistingDirectoryChangesNothing)
{
    // Both forms of an existing folder succeed, and the folder's contents and the file beside it
    // stay as they were.
    EXPECT_TRUE(EnsureDirectory(Dir()));
    EXPECT_TRUE(EnsureDirectory(Dir() + L"\\"));
    EXPECT_TRUE(IsDirectory(Dir() + L"\\Resources"));
    EXPECT_EQ(GetFileAttributesW(File().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(PathProbes, EnsureDirectoryFailsWhereAFileStands)
{
    // A file in the way fails as a parent, as the target, and as the target with a backslash, and
    // it is never turned into a folder.
    EXPECT_FALSE(EnsureDirectory(File() + L"\\Sub"));
    EXPECT_FALSE(EnsureDirectory(File()));
    EXPECT_FALSE(EnsureDirectory(File() + L"\\"));
    EXPECT_FALSE(IsDirectory(File()));
}

}  // namespace
