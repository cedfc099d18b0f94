// What the built KillMe.exe carries, read through Windows' own calls: the manifest that asks
// for administrative rights, and the version information in the product's name.
#include "Layout.h"
#include "Manifest.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the built KillMe.exe through Windows' own calls. Built joins a file name to the folder
// that BuildFolder gives for LUMEK_BIN. ManifestOf turns the image's manifest into an activation
// context, which QueryManifest reads twice: once for the run level and once for the compatibility
// data, where Holds looks for each GUID in Supported. VersionText reads named strings from the
// version resource, so the uninstaller's strings can be compared with fixed text and with the
// product's own.
std::wstring Built(const wchar_t* file) { return BuildFolder("LUMEK_BIN") + L"\\" + file; }

// Asks once with no buffer to learn the size, then again into a buffer of that size. An empty
// vector means the query failed or returned nothing, and callers see it as size 0.
std::vector<BYTE> QueryManifest(const UniqueActivationContext& context, ULONG what)
{
    SIZE_T size = 0;
    QueryActCtxW(0, context.Get(), nullptr, what, nullptr, 0, &size);
    std::vector<BYTE> answer(size);
    if (!size || !QueryActCtxW(0, context.Get(), nullptr, what, answer.data(), size, &size))
        answer.clear();
    return answer;
}

struct SupportedWindows {
    const char* name;
    GUID id;
};

// Each GUID must appear in the manifest's compatibility data; the name only labels a failure.
const SupportedWindows Supported[] = {
    {"Vista", {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}}},
    {"7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
    {"8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
    {"8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
    {"10", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
};

bool Holds(const std::vector<BYTE>& bytes, const GUID& id)
{
    // Moves one byte at a time, so a GUID is found at any offset, aligned or not. Data shorter
    // than a GUID skips the loop and gives false.
    for (size_t at = 0; at + sizeof id <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, &id, sizeof id) == 0)
            return true;
    }
    return false;
}

TEST(KillMeImage, ItsManifestRequiresAdministrativeRightsAndNamesVistaToTen)
{
    const UniqueActivationContext manifest = ManifestOf(Built(UninstallerFile));
    ASSERT_TRUE(manifest) << "no manifest that Windows can read, error " << GetLastError();

    const std::vector<BYTE> runLevel =
        QueryManifest(manifest, RunlevelInformationInActivationContext);
    // The size check comes before the cast so that reading level cannot go past the returned
    // bytes.
    ASSERT_GE(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    const auto* level =
        reinterpret_cast<const ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION*>(runLevel.data());
    EXPECT_EQ(level->RunLevel, ACTCTX_RUN_LEVEL_REQUIRE_ADMIN);
    EXPECT_EQ(level->UiAccess, 0u);

    // Searched for by value: the size of each entry differs between the versions of the headers.
    const std::vector<BYTE> compatibility =
        QueryManifest(manifest, CompatibilityInformationInActivationContext);
    for (const SupportedWindows& windows : Supported)
        EXPECT_TRUE(Holds(compatibility, windows.id)) << "Windows " << windows.name;
}

std::wstring VersionText(const std::wstring& file, const wchar_t* name)
{
    // A size of 0 means the file has no version resource and leads to "(none)".
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
    std::vector<BYTE> block(size);
    const std::wstring item = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* text = nullptr;
    UINT length = 0;
    if (!size || !GetFileVersionInfoW(file.c_str(), 0, size, block.data())
        || !VerQueryValueW(block.data(), item.c_str(), &text, &length))
        return L"(none)";
    // The text lives inside block, so it is copied into the returned string before block is freed.
    return static_cast<const wchar_t*>(text);
}

TEST(KillMeImage, ItsVersionInformationNamesItAsTheProductsUninstaller)
{
    const std::wstring uninstaller = Built(UninstallerFile);
    const std::wstring product = Built(ProductFile);
    EXPECT_EQ(VersionText(uninstaller, L"FileDescription"), L"Lumek Uninstaller");
    EXPECT_EQ(VersionText(uninstaller, L"OriginalFilename"), UninstallerFile);
    for (const wchar_t* name :
         {L"CompanyName", L"ProductName", L"FileVersion", L"ProductVersion"}) {
        // This check keeps two missing strings from passing as equal in the next check.
        EXPECT_NE(VersionText(product, name), L"(none)") << name;
        EXPECT_EQ(VersionText(uninstaller, name), VersionText(product, name)) << name;
    }
}

}  // namespace
