/*
 * Holds the run's single state and builds installed paths and error boxes from it.
 */
#include "SetupState.h"

#include <windows.h>

SetupState Setup;

std::wstring InstalledPath(const PayloadEntry& file)
{
    return Setup.InstallDir + file.Folder + file.Name;
}

void ShowSetupError(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), LUMEK_SETUP_NAME, MB_OK | MB_ICONERROR);
}
