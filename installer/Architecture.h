#pragma once
// Which build of the product this Windows gets, and which architecture an installed file is
// built for. A product of the other architecture counts as another version: the installer
// replaces it as it replaces an older one.
#include <windows.h>

#include <string>

#include "Layout.h"

// True on 64-bit Windows, where this 32-bit program runs under WOW64.
bool RunsOn64BitWindows();

// The build that Windows of that kind runs: the shell there is of its own architecture.
const ProductBuild& BuildFor(bool windows64);

// The machine field of a PE file's header (IMAGE_FILE_MACHINE_I386, IMAGE_FILE_MACHINE_AMD64,
// ...); IMAGE_FILE_MACHINE_UNKNOWN when the file cannot be read or is no PE file.
WORD ReadPeMachine(const std::wstring& path);

// Whether an installed file is a PE file for another machine than the carried build's. A file
// whose machine cannot be read is not: what else it is, its version tells.
bool IsOtherArchitecture(WORD installedMachine, WORD carriedMachine);
