#include "EntryDetails.h"

#include "FileVersion.h"
#include "Layout.h"
#include "ModulePath.h"
#include "ProductKeys.h"
#include "SetupState.h"
#include "WinReg.h"

#include <cstdint>

namespace {

const uint64_t Kibibyte = 1024;

// Every file of the installation, relative to InstallDir.
std::vector<std::wstring> InstallationFiles()
{
    std::vector<std::wstring> files = {ProductFile, HookLibraryFile, UninstallerFile};
    for (const std::wstring& name : Setup.ResourceNames)
        files.push_back(ImagePayload.Folder + name);
    return files;
}

}  // namespace

std::wstring InstallDateText(const SYSTEMTIME& day)
{
    // By hand: the C library's number formatting would add more to the installer than all of
    // this module.
    std::wstring text(8, L'0');
    unsigned number = day.wYear % 10000u * 10000u + day.wMonth % 100u * 100u + day.wDay % 100u;
    for (size_t digit = text.size(); digit-- > 0; number /= 10)
        text[digit] = static_cast<wchar_t>(L'0' + number % 10);
    return text;
}

DWORD InstalledKibibytes(const std::wstring& installDir, const std::vector<std::wstring>& files)
{
    uint64_t bytes = 0;
    for (const std::wstring& file : files) {
        WIN32_FILE_ATTRIBUTE_DATA found;
        if (GetFileAttributesExW((installDir + file).c_str(), GetFileExInfoStandard, &found))
            bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
    const uint64_t kibibytes = (bytes + Kibibyte - 1) / Kibibyte;
    return kibibytes > MAXDWORD ? MAXDWORD : static_cast<DWORD>(kibibytes);
}

void WriteProductDetails()
{
    // The installer's own version is the carried product's: the update compares the two.
    RegWriteString(HKEY_LOCAL_MACHINE, UninstallKey, L"DisplayVersion",
                   ReadFileVersion(OwnExePath()));
    RegWriteNumber(HKEY_LOCAL_MACHINE, UninstallKey, L"EstimatedSize",
                   InstalledKibibytes(Setup.InstallDir, InstallationFiles()));
}

void WriteEntryDetails()
{
    SYSTEMTIME today;
    GetLocalTime(&today);
    RegWriteString(HKEY_LOCAL_MACHINE, UninstallKey, L"InstallDate", InstallDateText(today));
    RegWriteNumber(HKEY_LOCAL_MACHINE, UninstallKey, L"NoModify", 1);
    RegWriteNumber(HKEY_LOCAL_MACHINE, UninstallKey, L"NoRepair", 1);
}
