#pragma once
// The setup driver: the one pass of the installer from the guard to the launch.
#include "SetupState.h"

// The installer's exit code: what ended the run.
enum class SetupExit {
    Done = 0,
    FileNotWritten = 1,
    CopiesStillRunning = 2,
    ProductNotStarted = 3,
    // The system gives no program-files folder to install into.
    NoProgramFilesFolder = 4,
};

// The whole run; every failure that ends it early has been shown to the user.
SetupExit RunSetup();

// Unless "DisplayName" already names the product: writes the uninstaller, then the uninstall
// entry that names it. False when the uninstaller could not be written; the entry is then not
// written, so that a later run tries both again. A present entry only takes the version and
// size of a product that this run wrote.
bool RegisterUninstallEntry();
