#include "Support.h"

#include "Layout.h"
#include "ProductKeys.h"
#include "UniqueHandle.h"

#include <shlwapi.h>

namespace {

// Removes a file or an empty folder now or, while a program holds it, when Windows next
// starts. Nothing is scheduled for what is already gone.
void RemoveNowOrAtRestart(const std::wstring& path, BOOL(WINAPI* remove)(LPCWSTR))
{
    if (!remove(path.c_str()) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

std::wstring InFolder(const std::wstring& folder, const wchar_t* name)
{
    return folder + L"\\" + name;
}

// Only wide calls: a name outside the ANSI code page would come back from the conversion with
// '?' in it, which a search takes as a wildcard.
void DeleteFolderContents(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    const UniqueFind search(FindFirstFileW(InFolder(folder, L"*").c_str(), &found));
    if (!search)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = InFolder(folder, found.cFileName);
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileNowOrAtRestart(path);
        else if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveNowOrAtRestart(path, RemoveDirectoryW);
        else
            DeleteFolderTree(path);
    } while (FindNextFileW(search.Get(), &found));
}

}  // namespace

bool StopRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                       const PassPacing& pacing, ShutdownRequest askUser)
{
    for (int pass = 0; pass < pacing.maxPasses; ++pass) {
        if (CountOtherInstances(processes, ownExePath) == 0)
            return true;
        if (!TerminateOtherInstances(processes, ownExePath))
            askUser();
        pacing.pause(pacing.pauseMilliseconds);
    }
    return CountOtherInstances(processes, ownExePath) == 0;
}

void AskToShutDownLumek()
{
    MessageBoxA(nullptr, "Please shutdown Lumek", "Lumek detected", MB_ICONHAND);
}

void DeleteFileNowOrAtRestart(const std::wstring& path)
{
    RemoveNowOrAtRestart(path, DeleteFileW);
}

void DeleteFolderTree(const std::wstring& folder)
{
    DeleteFolderContents(folder);
    RemoveNowOrAtRestart(folder, RemoveDirectoryW);
}

UninstallResult Uninstall(const std::wstring& ownExePath, ProcessList& processes,
                          const PassPacing& pacing, ShutdownRequest askUser)
{
    // A copy that survives holds the product's files, and without its entry the product would
    // stay installed with no way left to remove it.
    if (!StopRunningCopies(processes, ownExePath, pacing, askUser)) {
        askUser();
        return ProductStillRunning;
    }
    const std::wstring folder = ownExePath.substr(0, ownExePath.find_last_of(L'\\'));
    DeleteFolderTree(InFolder(folder, ResourcesFolder));
    DeleteFileNowOrAtRestart(InFolder(folder, ProductFile));
    DeleteFileNowOrAtRestart(InFolder(folder, HookLibraryFile));
    SHDeleteValueW(HKEY_CURRENT_USER, AutostartKey, AutostartValueName);
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, (std::wstring(UninstallKey) + L"\\").c_str());
    // Fails while the uninstaller runs, as Windows keeps a running program's file.
    DeleteFileW(ownExePath.c_str());
    return Uninstalled;
}
