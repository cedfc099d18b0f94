#include "ModulePath.h"
#include "Text.h"
#include "UniqueHandle.h"

#include <gtest/gtest.h>

TEST(ModulePath, OwnExePathEndsInExeBesideOwnDirectory)
{
    const std::wstring dir = OwnDirectory();
    const std::wstring exe = OwnExePath();
    ASSERT_EQ(exe.compare(0, dir.size(), dir), 0);
    EXPECT_EQ(exe.substr(dir.size()), L"\\common_tests.exe");
}

TEST(Text, RoundTripsThroughTheAnsiCodePage)
{
    const std::wstring text = L"C:\\Program Files\\Lumek\\";
    const std::string ansi = ToAnsi(text);
    EXPECT_EQ(ansi, "C:\\Program Files\\Lumek\\");
    EXPECT_EQ(FromAnsi(ansi.c_str(), static_cast<int>(ansi.size())), text);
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
        UniqueFile second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_TRUE(second);
        EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}
