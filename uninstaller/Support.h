#pragma once
// The uninstaller's work on the folder that holds it: stopping the running copies of the
// product and removing what the installer laid out there.
#include "Instances.h"

#include <string>

// Tells the user that a copy could not be stopped; returns when the user has closed the message.
using ShutdownRequest = void (*)();

// Terminates running copies of the product until none is left, asking the user on each pass
// whose termination fails. Gives up after the pacing's bound: files still in use then stay.
void StopRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                       const PassPacing& pacing, ShutdownRequest askUser);

// The message box "Please shutdown Lumek", captioned "Lumek detected", critical-stop icon.
void AskToShutDownLumek();

// Deletes a folder with everything in it, silently and not to the recycle bin.
void DeleteFolderTree(const std::wstring& folder);
