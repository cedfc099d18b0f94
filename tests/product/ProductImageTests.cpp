// What the built Lumek.exe declares to Windows in its manifest, read through Windows' own
// calls: awareness of each monitor's scaling, with the older declarations as fallbacks, and
// the rights of whoever starts it.
#include "Layout.h"
#include "Manifest.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The namespaces of the two settings, of Windows Vista's time and of Windows 10's.
const wchar_t Settings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t Settings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::wstring Setting(const UniqueActivationContext& manifest, const wchar_t* space,
                     const wchar_t* name)
{
    wchar_t value[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, manifest.Get(), space, name, value, 128, &written))
        return L"(none)";
    return value;
}

TEST(ProductImage, ItsManifestDeclaresEachMonitorsScalingAndAsksForNoRights)
{
    const UniqueActivationContext manifest =
        ManifestOf(BuildFolder("LUMEK_BIN") + L"\\" + ProductFile);
    ASSERT_TRUE(manifest) << "no manifest that Windows can read, error " << GetLastError();
    // Windows 10 from 1703 on reads the first it knows; 8.1 reads "true/pm"; Vista and 7 read
    // "true" (system-aware).
    EXPECT_EQ(Setting(manifest, Settings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(Setting(manifest, Settings2005, L"dpiAware"), L"true/pm");

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level = {};
    SIZE_T size = 0;
    ASSERT_TRUE(QueryActCtxW(0, manifest.Get(), nullptr, RunlevelInformationInActivationContext,
                             &level, sizeof level, &size));
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
}

}  // namespace
