#pragma once
// Where the product is installed. The installer runs with administrator rights, and the
// uninstaller that it registers is later run by an administrator: so the folder comes from
// the system, never from the caller's environment, and the path may not lead elsewhere through
// a link.
#include "modMain.h"

#include <string>

// The program-files folder that Windows gives a 32-bit program (on 64-bit Windows the one for
// 32-bit programs), without a trailing backslash; false when the system has none that exists.
bool FindProgramFilesFolder(bool on64BitWindows, std::wstring& folder);

// Sets SetupState.InstallDir. Where there is no program-files folder, or the path to the
// installation runs through a link, tells the user and returns the exit code that ends the run;
// SetupExit::Done otherwise.
SetupExit ChooseInstallDir(bool on64BitWindows);
