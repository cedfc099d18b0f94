/*
 * Checks three shared helpers on the running system: the program's own paths, conversion between
 * wide text and the ANSI code page with lower-casing, and the owning file handle. The path test
 * expects this program to sit as common_tests.exe straight under OwnDirectory, with no backslash
 * at the directory's end. The handle test opens its file delete-on-close, so the file vanishing
 * shows that the handle was closed.
 */
#include "ModulePath.h"
#include "Text.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>

TEST(ModulePath, OwnExePathEndsInExeBesideOwnDirectory)
{
    const std::wstring dir = OwnDirectory();
    const std::wstring exe = OwnExePath();
    // An assertion rather than an expectation, so that the substr below never runs when the path
    // does not begin with the directory.
    ASSERT_EQ(exe.compare(0, dir.size(), dir), 0);
    EXPECT_EQ(exe.substr(dir.size()), L"\\common_tests.exe");
}

struct AnsiCase {
    const wchar_t* Text;
    const char* Ansi;      // in code page 1252, the prefix's
    const wchar_t* Back;   // what comes back from it
};

TEST(Text, RoundTripsThroughTheAnsiCodePage)
{
    ASSERT_EQ(GetACP(), 1252u) << "the cases below are written for Windows-1252";
    const AnsiCase cases[] = {
        {L"C:\\Program Files\\Lumek\\", "C:\\Program Files\\Lumek\\",
         L"C:\\Program Files\\Lumek\\"},
        // Inside the code page: one byte each way, the same letter back.
        {L"Caf\u00e9 \u20ac", "Caf\xe9 \x80", L"Caf\u00e9 \u20ac"},
        // Outside it: the system's default character, which cannot come back as the snowman.
        {L"Lu\u2603k", "Lu?k", L"Lu?k"},
    };
    for (const AnsiCase& entry : cases) {
        const std::string ansi = ToAnsi(entry.Text);
        EXPECT_EQ(ansi, entry.Ansi);
        EXPECT_EQ(FromAnsi(ansi.c_str(), static_cast<int>(ansi.size())), entry.Back);
    }
    EXPECT_EQ(LowerCase(L"C:\\Lumek\\LUMEK.EXE"), L"c:\\lumek\\lumek.exe");
}

TEST(UniqueHandle, ClosesOnceAndMovesOwnership)
{
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    std::wstring file = std::wstring(path) + L"lumek-handle-test.tmp";
    {
        UniqueFile first(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        ASSERT_TRUE(first);
        // The moved-from handle tests empty, so only the second one closes the file at the closing
        // brace.
        UniqueFile second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_TRUE(second);
        EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}
