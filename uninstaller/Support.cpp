#include "Support.h"

#include "Layout.h"
#include "ProductKeys.h"
#include "UniqueHandle.h"
#include "WinReg.h"

#include <shlwapi.h>

namespace {

std::wstring InFolder(const std::wstring& folder, const wchar_t* name)
{
    return folder + L"\\" + name;
}

// A link of any kind (symbolic link, junction, mount point) leads out of the folder: the
// installer never writes one, so the uninstaller neither follows nor removes it.
bool IsPresentAndNoLink(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes a file or an empty folder now or, while a program holds it, when Windows next
// starts; true when it had to be left for the restart. Links and what is gone are left alone.
bool RemoveNowOrAtRestart(const std::wstring& path, BOOL(WINAPI* remove)(LPCWSTR))
{
    if (!IsPresentAndNoLink(path) || remove(path.c_str()) || !IsPresentAndNoLink(path))
        return false;
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

// The image, then its folder when nothing else is in it; a folder that held the image in use
// goes at the restart after it, and only when it is empty then.
void RemoveResources(const std::wstring& folder)
{
    const std::wstring resources = InFolder(folder, ResourcesFolder);
    if (!IsPresentAndNoLink(resources))
        return;
    const bool imageAtRestart = RemoveNowOrAtRestart(InFolder(resources, ImageFile), DeleteFileW);
    if (!RemoveDirectoryW(resources.c_str()) && imageAtRestart)
        MoveFileExW(resources.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

bool ReadIdentity(const std::wstring& path, FileIdentity& identity)
{
    // No access asked for: the attributes and the identity need none.
    const UniqueFile file(CreateFileW(path.c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!file || !GetFileInformationByHandle(file.Get(), &information))
        return false;
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
                information.nFileIndexLow};
    return true;
}

std::wstring Unquoted(const std::wstring& text)
{
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        return text.substr(1, text.size() - 2);
    return text;
}

// The uninstall entry is this installation's when its location is this folder: an entry that
// names another folder belongs to another installation, which would be left unlisted.
bool EntryNamesFolder(const std::wstring& folder)
{
    const RegValue location = RegReadValue(HKEY_LOCAL_MACHINE, UninstallKey, L"InstallLocation");
    return location.kind == RegValue::Kind::Text && IsSameFolder(location.text, folder);
}

bool AutostartNamesFolder(const std::wstring& folder)
{
    const RegValue command = RegReadValue(HKEY_CURRENT_USER, AutostartKey, AutostartValueName);
    return command.kind == RegValue::Kind::Text && StartsProductIn(command.text, folder);
}

}  // namespace

void AskToShutDownLumek()
{
    MessageBoxW(nullptr, L"Please shutdown " LUMEK_PRODUCT_NAME, LUMEK_PRODUCT_NAME L" detected",
                MB_ICONHAND);
}

bool IsSameFolder(const std::wstring& first, const std::wstring& second)
{
    FileIdentity one{}, other{};
    return ReadIdentity(first, one) && ReadIdentity(second, other) && one.volume == other.volume
        && one.indexHigh == other.indexHigh && one.indexLow == other.indexLow;
}

bool StartsProductIn(const std::wstring& command, const std::wstring& folder)
{
    const std::wstring path = Unquoted(command);
    const size_t separator = path.find_last_of(L'\\');
    return separator != std::wstring::npos
        && lstrcmpiW(path.c_str() + separator + 1, ProductFile) == 0
        && IsSameFolder(path.substr(0, separator + 1), folder);
}

UninstallResult Uninstall(const std::wstring& ownExePath, ProcessList& processes,
                          const PassPacing& pacing, ShutdownRequest askUser)
{
    // A copy that survives holds the product's files, and without its entry the product would
    // stay installed with no way left to remove it.
    if (!StopOtherInstances(processes, ownExePath, pacing, askUser))
        return ProductStillRunning;
    const std::wstring folder = ownExePath.substr(0, ownExePath.find_last_of(L'\\'));
    // Read before the product's file goes, which the autostart command names.
    const bool ownsAutostart = AutostartNamesFolder(folder);
    const bool ownsEntry = EntryNamesFolder(folder);
    RemoveResources(folder);
    RemoveNowOrAtRestart(InFolder(folder, ProductFile), DeleteFileW);
    RemoveNowOrAtRestart(InFolder(folder, HookLibraryFile), DeleteFileW);
    if (ownsAutostart)
        SHDeleteValueW(HKEY_CURRENT_USER, AutostartKey, AutostartValueName);
    if (ownsEntry)
        SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(UninstallKey) + L"\\").c_str());
    // Fails while the uninstaller runs, as Windows keeps a running program's file.
    DeleteFileW(ownExePath.c_str());
    return Uninstalled;
}
