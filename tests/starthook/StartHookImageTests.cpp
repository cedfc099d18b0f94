// The shipped hook library as a file and an image: exports, sections, dialog templates,
// version information and size.
#include "HookClient.h"
#include "ImageSections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The channel, the bounded forwarding and the give-back of the taskbar's parts took the 32-bit
// build past its first budget of 7,221 bytes; both builds now share one.
constexpr LONGLONG LargestLibrary = 10240;

// Each test loads its own copy of the library; a failed load in SetUp skips the test's body.
class StartHookImage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadHookLibrary(Library)); }

    HMODULE Module() const { return Library.Module.Get(); }

    HookLibrary Library;
};

struct ExportCase {
    WORD Ordinal;
    const char* Name;
};

TEST_F(StartHookImage, ExportsEachFunctionByOrdinalAndUndecoratedName)
{
    const ExportCase exports[] = {
        {SetParamsOrdinal, "SetParams"},
        {SubClassOrdinal, "SubClass"},
        {UseSendMessageOrdinal, "UseSendMessage"},
        {NotePartOrdinal, "NotePart"},
    };
    for (const ExportCase& function : exports) {
        const FARPROC byOrdinal = GetProcAddress(Module(), MAKEINTRESOURCEA(function.Ordinal));
        EXPECT_NE(byOrdinal, nullptr) << function.Name;
        // The lookup by name must give the very address the ordinal gives, so each name is
        // exported as written and both lead to the same function.
        EXPECT_EQ(GetProcAddress(Module(), function.Name), byOrdinal) << function.Name;
    }
}

// A section shared by every process that maps the file could be written by any program of any
// user; the library keeps nothing there.
TEST_F(StartHookImage, NoSectionIsSharedBetweenProcesses)
{
    const std::vector<IMAGE_SECTION_HEADER> sections = ImageSections(Module());
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(sections.empty());
    for (const IMAGE_SECTION_HEADER& section : sections)
        EXPECT_EQ(section.Characteristics & IMAGE_SCN_MEM_SHARED, 0u)
            << std::string(reinterpret_cast<const char*>(section.Name), 8).c_str();
}

struct DialogCase {
    WORD Id;
    const wchar_t* Caption;
    short Width;
    short Height;
};

// Reads a zero-terminated UTF-16 text of a dialog template and moves past it.
std::wstring TakeText(const WORD*& cursor)
{
    // Reads up to the zero; the cursor then moves size + 1 WORDs, past the terminator, so an empty
    // text takes exactly one WORD.
    std::wstring text(reinterpret_cast<const wchar_t*>(cursor));
    cursor += text.size() + 1;
    return text;
}

TEST_F(StartHookImage, DialogTemplatesAreHiddenCaptionedAndEmpty)
{
    // Sizes are in dialog units.
    const DialogCase dialogs[] = {{101, L"$subcls$", 56, 18}, {102, L"$sbcb$", 66, 22}};
    for (const DialogCase& dialog : dialogs) {
        SCOPED_TRACE(dialog.Id);
        const HRSRC found = FindResourceExA(Module(), RT_DIALOG, MAKEINTRESOURCEA(dialog.Id),
                                            MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        ASSERT_NE(found, nullptr);
        const auto* head = static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(Module(), found)));
        // No WS_VISIBLE among the style bits, so the dialog stays hidden when created.
        EXPECT_EQ(head->style, static_cast<DWORD>(WS_CAPTION | DS_SETFONT));
        EXPECT_EQ(head->dwExtendedStyle, 0u);
        EXPECT_EQ(head->cdit, 0);
        EXPECT_EQ(head->x, 0);
        EXPECT_EQ(head->y, 0);
        EXPECT_EQ(head->cx, dialog.Width);
        EXPECT_EQ(head->cy, dialog.Height);
        // The variable part follows the fixed header: menu, class and caption, then, because
        // DS_SETFONT is set, the point size and the face name.
        const WORD* cursor = reinterpret_cast<const WORD*>(head + 1);
        EXPECT_EQ(TakeText(cursor), L"") << "menu";
        EXPECT_EQ(TakeText(cursor), L"") << "class";
        EXPECT_EQ(TakeText(cursor), dialog.Caption);
        EXPECT_EQ(*cursor++, 8) << "point size";
        EXPECT_EQ(TakeText(cursor), L"MS Sans Serif");
    }
}

struct VersionCase {
    const wchar_t* Name;
    const wchar_t* Value;
};

std::wstring VersionString(const std::vector<BYTE>& block, const std::wstring& name)
{
    struct Translation {
        WORD Language;
        WORD CodePage;
    }* translation = nullptr;
    UINT size = 0;
    // A block without a translation entry answers a marker text, so EXPECT_EQ shows why the value
    // is missing.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof(Translation))
        return L"(no translation)";
    wchar_t path[64];
    // The first translation picks the string table: language 0x0409 with code page 0x04b0 gives
    // \StringFileInfo\040904b0\, well within 64 characters.
    wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\", translation->Language, translation->CodePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(block.data(), (path + name).c_str(), reinterpret_cast<void**>(&value), &size))
        return L"(missing)";
    // The value points into block, so it is copied into the returned string while block still
    // lives.
    return value;
}

TEST(StartHookFile, VersionInformationNamesTheLibrary)
{
    const std::wstring path = HookLibraryPath();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    // 0 means the file has no version resource or cannot be read.
    ASSERT_NE(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    const VersionCase strings[] = {
        {L"FileDescription", L"StartHook"},
        {L"InternalName", L"StartHook"},
        {L"OriginalFilename", L"StartHook.dll"},
        {L"ProductVersion", L"1, 0, 0, 0"},
        {L"FileVersion", L"1, 0, 0, 0"},
    };
    for (const VersionCase& entry : strings)
        EXPECT_EQ(VersionString(block, entry.Name), entry.Value) << entry.Name;
}

TEST(StartHookFile, FitsItsSizeBudget)
{
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    ASSERT_TRUE(GetFileAttributesExW(HookLibraryPath().c_str(), GetFileExInfoStandard, &attributes));
    // Joins the two halves of the size; a file of exactly 10,240 bytes still passes.
    const LONGLONG size = (static_cast<LONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
    EXPECT_LE(size, LargestLibrary);
}

} // namespace
