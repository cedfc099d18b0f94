/*
 * Tests the registry helpers RegWriteString, RegWriteNumber and RegReadValue, and
 * RegValue::Equals, against a real key per test under HKEY_CURRENT_USER. The fixture builds that
 * key's path from the running test's name and deletes it before and after each test. It writes and
 * reads raw values through the wide registry calls, so each expectation is checked apart from the
 * helpers under test. Describe turns a RegValue into wide text, so a failed EXPECT_EQ shows both
 * the kind and the contents.
 */
#include "UniqueHandle.h"
#include "WinReg.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Parent of every test key; TearDown tries to remove it after each test.
const wchar_t TestsKey[] = L"Software\\LumekTests";

// A real key of its own under HKEY_CURRENT_USER\Software\LumekTests, named after the running
// test, deleted before and after it. Values are set and checked through the wide registry
// calls, apart from the helpers under test.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Widens each char of the name as it is, which keeps an ASCII test name unchanged.
        key_ = std::wstring(TestsKey) + L"\\" + std::wstring(name, name + strlen(name));
        // Clears whatever an interrupted earlier run left, so each test starts from an absent key.
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    }
    void TearDown() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
        // RegDeleteKeyW does not remove a key that still has subkeys, so the shared parent goes
        // only once no test key is left under it.
        RegDeleteKeyW(HKEY_CURRENT_USER, TestsKey);
    }

    const std::wstring& Key() const { return key_; }

    void Set(const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        // On failure, ASSERT_EQ returns only from this helper; the calling test goes on but is
        // marked failed.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name, type, data, size),
                  ERROR_SUCCESS);
    }
    void SetText(const wchar_t* name, const std::wstring& text)
    {
        // The size counts the terminating NUL: "here" is 4 characters, so (4 + 1) * 2 = 10 bytes.
        Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    // The stored value's type and raw data, read wide.
    static bool Stored(const std::wstring& subKey, const wchar_t* name, DWORD& type,
                       std::wstring& data)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        const UniqueKey key(opened);
        wchar_t buffer[256] = {};
        // The size is in bytes, 512 going in, and the byte count read coming out; a larger value
        // makes the query fail and Stored return false.
        DWORD size = sizeof(buffer);
        if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                             &size) != ERROR_SUCCESS)
            return false;
        // Keeps every stored unit, the NUL included, so tests can check the terminator; a 4-byte
        // DWORD becomes two wchar_t.
        data.assign(buffer, size / sizeof(wchar_t));
        return true;
    }

private:
    std::wstring key_;
};

std::wstring Describe(const RegValue& value)
{
    switch (value.kind) {
    case RegValue::Kind::Text:
        return L"text [" + value.text + L"]";
    case RegValue::Kind::Number:
        return L"number " + std::to_wstring(value.number);
    // Covers RegValue(), which has neither text nor a number.
    default:
        return L"nothing";
    }
}

void ExpectValue(const RegValue& actual, const RegValue& expected)
{
    EXPECT_EQ(Describe(actual), Describe(expected));
}

TEST_F(Registry, WriteCreatesMissingParentsAndStoresTextWithItsNul)
{
    const std::wstring deep = Key() + L"\\Uninstall\\Lumek";
    RegWriteString(HKEY_CURRENT_USER, deep, L"DisplayName", L"Lumek");
    DWORD type = 0;
    std::wstring data;
    ASSERT_TRUE(Stored(deep, L"DisplayName", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Length 6 is the 5 characters of "Lumek" plus the NUL the write must store.
    EXPECT_EQ(data, std::wstring(L"Lumek", 6));
}

TEST_F(Registry, WriteStoresTheEmptyTextAsOneSpace)
{
    RegWriteString(HKEY_CURRENT_USER, Key(), L"Publisher", L"");
    DWORD type = 0;
    std::wstring data;
    ASSERT_TRUE(Stored(Key(), L"Publisher", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The empty text is expected on disk as a space plus NUL, and reads back as " ".
    EXPECT_EQ(data, std::wstring(L" ", 2));
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Publisher"), RegValue::Text(L" "));
}

TEST_F(Registry, WriteReplacesAnExistingValue)
{
    SetText(L"InstallLocation", L"C:\\Old Place\\Lumek\\");
    RegWriteString(HKEY_CURRENT_USER, Key(), L"InstallLocation", L"C:\\Program Files\\Lumek\\");
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"InstallLocation"),
                RegValue::Text(L"C:\\Program Files\\Lumek\\"));
}

TEST_F(Registry, WriteNumberCreatesTheKeyAndStoresADwordOverAnyEarlierValue)
{
    const std::wstring deep = Key() + L"\\Uninstall\\Lumek";
    RegWriteNumber(HKEY_CURRENT_USER, deep, L"EstimatedSize", 0xFFFFFFFFu);
    DWORD type = 0;
    std::wstring data;
    ASSERT_TRUE(Stored(deep, L"EstimatedSize", type, data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // 0xFFFFFFFF seen as bytes fills two wchar_t with 0xFFFF; read back as a signed number it is
    // -1.
    EXPECT_EQ(data, std::wstring(2, L'\xFFFF'));
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, deep, L"EstimatedSize"), RegValue::Number(-1));

    RegWriteString(HKEY_CURRENT_USER, deep, L"NoModify", L"stale");
    // A number written over a REG_SZ value must replace its type as well as its data.
    RegWriteNumber(HKEY_CURRENT_USER, deep, L"NoModify", 1);
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, deep, L"NoModify"), RegValue::Number(1));
}

// Paths in values and names outside the ANSI code page: a conversion would store "?".
TEST_F(Registry, TextOutsideTheAnsiCodePageIsStoredAndReadAsItIs)
{
    const std::wstring place = L"C:\\Apps\\Lu\u2603k \u041f\u0430\u043f\u043a\u0430\\";
    const std::wstring key = Key() + L"\\\u0421\u043d\u0435\u0433";
    RegWriteString(HKEY_CURRENT_USER, key, L"Place \u2603", place);
    DWORD type = 0;
    std::wstring data;
    ASSERT_TRUE(Stored(key, L"Place \u2603", type, data));
    EXPECT_EQ(data, place + L'\0');
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, key, L"Place \u2603"), RegValue::Text(place));
}

TEST_F(Registry, ReadsTextsOfAnyLengthWhole)
{
    // Lengths on both sides of 255 and 256, and far past them, check that no read cuts the text at
    // a fixed size.
    for (const size_t length : {1, 254, 255, 256, 300, 5000}) {
        std::wstring text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<wchar_t>(L'a' + i % 26);
        SetText(L"Long", text);
        SCOPED_TRACE(length);
        ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Long"), RegValue::Text(text));
    }
}

TEST_F(Registry, ReadsUnusualTextDataAsTheTextItHolds)
{
    // Zero bytes of data under REG_SZ, with no NUL at all.
    Set(L"Empty", REG_SZ, L"", 0);
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Empty"), RegValue::Text(L""));
    // Five characters with no terminator: the read must not append or drop anything.
    Set(L"Unterminated", REG_SZ, L"Lumek", 5 * sizeof(wchar_t));
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Unterminated"), RegValue::Text(L"Lumek"));
}

TEST_F(Registry, ReadsADwordAsItsSignedNumber)
{
    // INT32_MIN sets only the top bit, checking that it comes back as the sign.
    for (const int32_t number : {0, 42, -1, -123456, INT32_MIN}) {
        Set(L"Number", REG_DWORD, &number, sizeof(number));
        SCOPED_TRACE(number);
        ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Number"), RegValue::Number(number));
    }
}

TEST_F(Registry, ReadsADwordOfTheWrongSizeAsNothing)
{
    const int64_t wide = 7;
    // Eight bytes under REG_DWORD: the expected result is an empty RegValue rather than the low
    // four bytes.
    Set(L"Wide", REG_DWORD, &wide, sizeof(wide));
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Wide"), RegValue());
}

TEST_F(Registry, ReadsAnAbsentValueOrKeyAsTheEmptyText)
{
    SetText(L"Present", L"here");
    // An absent value or key reads as empty text, unlike the wrong-sized DWORD above, which reads
    // as nothing.
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key(), L"Absent"), RegValue::Text(L""));
    ExpectValue(RegReadValue(HKEY_CURRENT_USER, Key() + L"\\Absent", L"Present"), RegValue::Text(L""));
}

TEST_F(Registry, ReadsNothingFromARootThatIsNotPredefined)
{
    SetText(L"Value", L"data");
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TestsKey, 0, KEY_READ, &opened), ERROR_SUCCESS);
    const UniqueKey openedKey(opened);
    // The test key's name relative to TestsKey, past its separating backslash.
    const std::wstring name = Key().substr(wcslen(TestsKey) + 1);
    // The opened key does reach the value: only the root check can make the read give nothing.
    DWORD size = 0;
    ASSERT_EQ(RegGetValueW(opened, name.c_str(), L"Value", RRF_RT_REG_SZ, nullptr, nullptr, &size),
              ERROR_SUCCESS);

    // Only predefined roots may be read through. A key opened here, handles outside the predefined
    // range and null all give nothing, while HKEY_DYN_DATA reads like an absent key, as empty
    // text.
    const struct {
        const char* what;
        HKEY root;
        std::wstring subKey;
        RegValue expected;
    } cases[] = {
        {"a key opened elsewhere", opened, name, RegValue()},
        {"a handle past the predefined ones", reinterpret_cast<HKEY>(0x80000007), Key(), RegValue()},
        {"a made-up handle", reinterpret_cast<HKEY>(0x12345678), Key(), RegValue()},
        {"no handle", nullptr, Key(), RegValue()},
        {"the last predefined root", HKEY_DYN_DATA, Key(), RegValue::Text(L"")},
        {"the current user's root", HKEY_CURRENT_USER, Key(), RegValue::Text(L"data")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        ExpectValue(RegReadValue(test.root, test.subKey, L"Value"), test.expected);
    }
}

// An empty RegValue equals only empty text, a number never equals any text, and the text
// comparison is case sensitive.
TEST(RegValue, EqualsComparesKindAndText)
{
    const struct {
        RegValue value;
        std::wstring other;
        bool equal;
    } cases[] = {
        {RegValue(), L"", true},
        {RegValue(), L" ", false},
        {RegValue(), L"Lumek", false},
        {RegValue::Text(L"Lumek"), L"Lumek", true},
        {RegValue::Text(L"Lumek"), L"lumek", false},
        {RegValue::Text(L""), L"", true},
        {RegValue::Number(0), L"", false},
        {RegValue::Number(5), L"5", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.value.Equals(test.other), test.equal)
            << Describe(test.value) << " against [" << test.other << "]";
}

}  // namespace
