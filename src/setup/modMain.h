#pragma once
// The setup driver: the one pass of the installer from the guard to the launch.
#include <string>
#include <vector>

// Written only by RunSetup; read by the extraction, the update and the registration.
struct SetupState {
    // File names carried under the payload type "RESOURCES", written to InstallDir + "Resources\".
    std::vector<std::wstring> ResourceNames;
    // The installation directory; always ends in one backslash.
    std::wstring InstallDir;
    // On an existing installation: whether "Lumek.exe" was there before this run wrote anything.
    bool AppExisted = false;
};

extern SetupState Setup;

extern const wchar_t ProductExe[];    // "Lumek.exe"
extern const wchar_t ResourcesDir[];  // "Resources\"

// The installer's exit code: what ended the run.
enum class SetupExit {
    Done = 0,
    FileNotWritten = 1,
    CopiesStillRunning = 2,
    ProductNotStarted = 3,
};

// The whole run; every failure that ends it early has been shown to the user.
SetupExit RunSetup();

// Writes the uninstall entry and the uninstaller unless "DisplayName" already says "Lumek";
// false when the uninstaller could not be written.
bool RegisterUninstallEntry();

// The installer's one kind of message: an error that ends the run.
void ShowSetupError(const std::wstring& text);
