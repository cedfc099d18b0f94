#pragma once
// The uninstaller's work on the folder that holds it: stopping the running copies of the
// product and removing what the installer laid out there, and nothing else.
#include "Instances.h"

#include <string>

// The message box "Please shutdown <product>", captioned "<product> detected", critical-stop icon.
void AskToShutDownLumek();

// Whether two paths name the same folder (compared as the file system's objects, so that
// letter case, short names and a trailing backslash do not matter); false when either is absent.
bool IsSameFolder(const std::wstring& first, const std::wstring& second);

// Whether an autostart command (a path, bare or in quotes) starts the product in the folder.
bool StartsProductIn(const std::wstring& command, const std::wstring& folder);

// The uninstaller's exit codes.
enum UninstallResult : int {
    Uninstalled = 0,
    // Copies of the product still ran after the bounded stop: nothing was removed.
    ProductStillRunning = 2,
};

// Removes the product from the folder of ownExePath, the uninstaller's own path: stops its
// running copies, then deletes there the files that the installer writes (never through a
// link, and the resources folder only when nothing else is left in it), and the autostart value
// and the uninstall entry when they name this folder. The uninstaller's own file and the folder
// stay. While copies survive the stop, it removes nothing; the user hears of it once.
UninstallResult Uninstall(const std::wstring& ownExePath, ProcessList& processes,
                          const PassPacing& pacing, ShutdownRequest askUser);
