#pragma once
#include <string>

// The directory that holds the running executable, without a trailing backslash.
std::wstring OwnDirectory();
// The running executable as the directory, a backslash, its base name and ".exe".
std::wstring OwnExePath();
