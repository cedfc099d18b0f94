// The autostart option against the real "Lumek" value of the current user's Run key. The
// value a test finds there is put back afterwards.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>
#include <vector>

#include "ModulePath.h"
#include "Options.h"
#include "UniqueHandle.h"

namespace {

// The Run key path is relative to HKEY_CURRENT_USER, the root that every registry call below
// passes with it.
const wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t ValueName[] = L"Lumek";

// Only an exact, case-sensitive match of the path, bare or in one pair of quotes with nothing
// after it, checks the item; any other text, an empty string, a missing value or a number leaves
// it unchecked.
TEST(AutostartValue, OnlyThisCopysPathQuotedOrBareChecksTheItem)
{
    const std::wstring path = L"C:\\Program Files\\Lumek\\Lumek.exe";
    const struct {
        const char* what;
        RegValue value;
        UINT check;
    } cases[] = {
        {"quoted path", RegValue::Text(L"\"C:\\Program Files\\Lumek\\Lumek.exe\""), MF_CHECKED},
        {"bare path, as written before", RegValue::Text(path), MF_CHECKED},
        {"other letter case", RegValue::Text(L"C:\\Program Files\\lumek\\Lumek.exe"), MF_UNCHECKED},
        {"other letter case, quoted", RegValue::Text(L"\"C:\\PROGRAM FILES\\LUMEK\\LUMEK.EXE\""),
         MF_UNCHECKED},
        {"another copy", RegValue::Text(L"\"C:\\Other\\Lumek\\Lumek.exe\""), MF_UNCHECKED},
        {"opening quote only", RegValue::Text(L"\"C:\\Program Files\\Lumek\\Lumek.exe"), MF_UNCHECKED},
        {"with an argument", RegValue::Text(L"\"C:\\Program Files\\Lumek\\Lumek.exe\" /x"), MF_UNCHECKED},
        {"trailing space", RegValue::Text(path + L" "), MF_UNCHECKED},
        {"empty", RegValue::Text(L""), MF_UNCHECKED},
        {"nothing", RegValue(), MF_UNCHECKED},
        {"a number", RegValue::Number(1), MF_UNCHECKED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // StartsThisCopy judges the value and StartItemCheck turns that answer into the menu flag,
        // so each case tests both together.
        EXPECT_EQ(StartItemCheck(StartsThisCopy(c.value, path)), c.check);
    }
}

// Reads and writes the value with the wide registry calls, apart from the code under test.
class RunKeyValue : public testing::Test {
protected:
    // The user's own value, and whether it existed, are recorded first so that TearDown can write
    // it back or remove a value the tests created.
    void SetUp() override { saved_ = Read(&savedExists_); }
    void TearDown() override
    {
        if (savedExists_)
            Write(saved_);
        else
            Delete();
    }

    static std::wstring Read(bool* exists)
    {
        std::vector<wchar_t> data(1024);
        // RegGetValueW takes the buffer size in bytes: 1024 wide characters give 2048.
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        DWORD type = 0;
        *exists = RegGetValueW(HKEY_CURRENT_USER, RunKey, ValueName, RRF_RT_REG_SZ, &type,
                               data.data(), &size) == ERROR_SUCCESS;
        // RRF_RT_REG_SZ accepts only string values, and RegGetValueW ends them with a null, so the
        // buffer reads as a C string.
        return *exists ? std::wstring(data.data()) : std::wstring();
    }

    static void Write(const std::wstring& data)
    {
        // The byte count includes the closing null: a 10-character path is written as 22 bytes.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, RunKey, ValueName, REG_SZ, data.c_str(),
                                  static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    // Only the value is removed, never the Run key; the result is not checked, so deleting an
    // absent value does no harm.
    static void Delete() { SHDeleteValueW(HKEY_CURRENT_USER, RunKey, ValueName); }

    static bool Exists()
    {
        bool exists = false;
        Read(&exists);
        return exists;
    }

private:
    std::wstring saved_;
    bool savedExists_ = false;
};

TEST_F(RunKeyValue, SwitchingOnWritesThisCopysQuotedPathAndOffRemovesIt)
{
    // Starting with no value checks that a missing value reads as off.
    Delete();
    ASSERT_FALSE(StartsWithWindows());

    SetStartWithWindows(true);
    bool exists = false;
    EXPECT_EQ(Read(&exists), L"\"" + OwnExePath() + L"\"");
    EXPECT_TRUE(StartsWithWindows());

    SetStartWithWindows(false);
    EXPECT_FALSE(Exists());
    EXPECT_FALSE(StartsWithWindows());

    // Switching off when there is nothing to remove still leaves no value.
    SetStartWithWindows(false);
    EXPECT_FALSE(Exists());
}

TEST_F(RunKeyValue, ReadsWhatOthersWrote)
{
    std::wstring otherCase = OwnExePath();
    // Flipping the case of the first letter, for example C: to c:, makes a path that differs from
    // the own one only by letter case, which must read as off.
    otherCase[0] = static_cast<wchar_t>(iswupper(otherCase[0]) ? towlower(otherCase[0])
                                                               : towupper(otherCase[0]));
    const struct {
        const char* what;
        std::wstring data;
        bool on;
    } cases[] = {
        {"bare path", OwnExePath(), true},
        {"quoted path", L"\"" + OwnExePath() + L"\"", true},
        {"other letter case", otherCase, false},
        {"another copy", L"\"C:\\Elsewhere\\Lumek.exe\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.data);
        EXPECT_EQ(StartsWithWindows(), c.on);
    }
}

TEST_F(RunKeyValue, SwitchingOnOverwritesAnotherCopysValue)
{
    Write(L"C:\\Elsewhere\\Lumek.exe");
    // The other copy's value reads as off, so this toggle always switches on.
    SetStartWithWindows(!StartsWithWindows());
    bool exists = false;
    EXPECT_EQ(Read(&exists), L"\"" + OwnExePath() + L"\"");
}

}  // namespace
