#pragma once
// The uninstaller's work on the folder that holds it: stopping the running copies of the
// product and removing what the installer laid out there.
#include "Instances.h"

#include <string>

// Tells the user that a copy could not be stopped; returns when the user has closed the message.
using ShutdownRequest = void (*)();

// Terminates running copies of the product until none is left, asking the user on each pass
// whose termination fails. False when copies still run after the pacing's bound.
bool StopRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                       const PassPacing& pacing, ShutdownRequest askUser);

// The message box "Please shutdown Lumek", captioned "Lumek detected", critical-stop icon.
void AskToShutDownLumek();

// Deletes a file now or, while a program holds it, when Windows next starts.
void DeleteFileNowOrAtRestart(const std::wstring& path);

// Deletes a folder with everything in it, not to the recycle bin; what a program still holds
// goes when Windows next starts. A link inside is removed, never what it points to.
void DeleteFolderTree(const std::wstring& folder);

// The uninstaller's exit codes.
enum UninstallResult : int {
    Uninstalled = 0,
    // Copies of the product still ran after the bounded stop: nothing was removed.
    ProductStillRunning = 2,
};

// Removes the product from the folder of ownExePath, the uninstaller's own path: stops its
// running copies, then deletes its files there, its autostart value and its uninstall entry.
// The uninstaller's own file and the folder stay. While copies survive the stop, it asks the
// user once more to end them and removes nothing.
UninstallResult Uninstall(const std::wstring& ownExePath, ProcessList& processes,
                          const PassPacing& pacing, ShutdownRequest askUser);
