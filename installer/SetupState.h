#pragma once
// What one run of the installer knows, and its one kind of message. The sequence fills the
// state; the extraction, the update and the registration read it.
#include <string>
#include <vector>

#include "Layout.h"

// Written only by RunSetup.
struct SetupState {
    // The image files, written to InstallDir + the resources folder.
    std::vector<std::wstring> ResourceNames;
    // The installation directory; always ends in one backslash.
    std::wstring InstallDir;
    // On an existing installation: whether the product was there before this run wrote anything.
    bool AppExisted = false;
    // Whether this run wrote the product executable (fresh, missing or replaced): the uninstall
    // entry then shows its version and size.
    bool ProductWritten = false;
    // The build of the product and its hook library that this Windows gets.
    ProductBuild Build = Build32;
};

extern SetupState Setup;

// Where a file of the installation is, and where its payload is written: InstallDir + its
// folder + its name.
std::wstring InstalledPath(const PayloadEntry& file);

// The installer's one kind of message: an error that ends the run.
void ShowSetupError(const std::wstring& text);
