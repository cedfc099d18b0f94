/*
 * Picks the installation folder from the system's known program-files folder, and refuses it when
 * a link lies on the path into the resources folder. ChooseInstallDir sets Setup.InstallDir before
 * it checks for links. It reports each failure to the user itself and returns the exit code that
 * ends the run.
 */
#include "InstallPlace.h"

#include "Layout.h"
#include "ComOwners.h"
#include "modFile.h"

#include <knownfolders.h>
#include <shlobj.h>

bool FindProgramFilesFolder(bool on64BitWindows, std::wstring& folder)
{
    // On 32-bit Windows the one folder for programs is FOLDERID_ProgramFiles.
    const KNOWNFOLDERID& id = on64BitWindows ? FOLDERID_ProgramFilesX86 : FOLDERID_ProgramFiles;
    UniqueTaskString path;
    // An empty path is treated as a failure too, so InstallDir is never built from an empty
    // folder.
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.Put())) || !path || !*path.Get())
        return false;
    folder = StripTrailingBackslash(path.Get());
    return true;
}

SetupExit ChooseInstallDir(bool on64BitWindows)
{
    std::wstring programFiles;
    if (!FindProgramFilesFolder(on64BitWindows, programFiles)) {
        ShowSetupError(LUMEK_SETUP_NAME
                       L" could not find the folder for programs on this computer.");
        return SetupExit::NoProgramFilesFolder;
    }
    // Ends in a backslash, because relative names such as ProductFile are appended to it directly.
    Setup.InstallDir = programFiles + L"\\" + InstallFolder + L"\\";
    // The resources folder too: the image is written into it.
    const std::wstring link = FirstReparsePoint(Setup.InstallDir + ImagePayload.Folder);
    if (link.empty())
        return SetupExit::Done;
    ShowSetupError(LUMEK_SETUP_NAME L" does not install through a link, and this folder is one:\n\n"
                   + link);
    return SetupExit::FileNotWritten;
}
