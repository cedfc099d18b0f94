// What the uninstall entry shows beside its six values: the install date's form, and the
// installation's size over real files.
#include "EntryDetails.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

SYSTEMTIME Day(WORD year, WORD month, WORD day)
{
    // Only the date is set and the rest stays zero, so the text can only come from these three
    // fields.
    SYSTEMTIME date = {};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

// Month and day are padded to two digits, as the January second case shows, and the year keeps
// four digits at both ends of the table.
TEST(InstallDate, IsTheDayAsEightDigitsYearMonthDay)
{
    const struct {
        SYSTEMTIME day;
        const wchar_t* text;
    } cases[] = {
        {Day(2026, 12, 13), L"20261213"},
        {Day(2027, 1, 2), L"20270102"},
        {Day(1601, 1, 1), L"16010101"},
        {Day(9999, 12, 31), L"99991231"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(InstallDateText(test.day), test.text);
}

TEST(InstalledSize, CountsTheFilesThatExistInWholeKibibytesRoundedUp)
{
    ScratchFolder folder{L"lumek size"};
    ASSERT_TRUE(CreateDirectoryW((folder.Path() + L"Resources").c_str(), nullptr));
    // Lumek.exe is exactly 2048 bytes and Flag.png one byte in a subfolder, so together they give
    // 3 KiB. Other.txt is never named, so it shows that only the listed files count.
    ASSERT_TRUE(WriteBytes(folder.Path() + L"Lumek.exe", std::string(2048, 'x')));
    ASSERT_TRUE(WriteBytes(folder.Path() + L"Resources\\Flag.png", std::string(1, 'x')));
    ASSERT_TRUE(WriteBytes(folder.Path() + L"Other.txt", std::string(4096, 'x')));

    const struct {
        const char* what;
        std::vector<std::wstring> files;
        DWORD kibibytes;
    } cases[] = {
        {"none", {}, 0},
        {"whole kibibytes", {L"Lumek.exe"}, 2},
        {"a part rounds up", {L"Lumek.exe", L"Resources\\Flag.png"}, 3},
        {"missing files count nothing", {L"Lumek.exe", L"KillMe.exe"}, 2},
        {"only the files named", {L"Resources\\Flag.png"}, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(InstalledKibibytes(folder.Path(), test.files), test.kibibytes);
    }
}

}  // namespace
