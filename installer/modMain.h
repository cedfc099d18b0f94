#pragma once
// The setup driver: the one pass of the installer from the guard to the launch.
#include "SetupState.h"

// The installer's exit code: what ended the run.
enum class SetupExit {
    Done = 0,
    FileNotWritten = 1,
    CopiesStillRunning = 2,
    ProductNotStarted = 3,
};

// The whole run; every failure that ends it early has been shown to the user.
SetupExit RunSetup();

// Writes the uninstall entry and the uninstaller unless "DisplayName" already names the product;
// false when the uninstaller could not be written.
bool RegisterUninstallEntry();
