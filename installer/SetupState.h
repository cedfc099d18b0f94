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
    // The build of the product and its hook library that this Windows gets.
    ProductBuild Build = Build32;
};

extern SetupState Setup;

// The installer's one kind of message: an error that ends the run.
void ShowSetupError(const std::wstring& text);
