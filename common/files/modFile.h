#pragma once
// Path probes and directory creation. Paths go to the "A" calls in the ANSI code page;
// every platform failure becomes false.
#include <string>

// True when FindFirstFileA finds anything for the path (a file or a directory; wildcards match).
bool FileExists(const std::wstring& path);
// True when the path, trimmed and without one trailing backslash, names a directory.
bool DirExists(const std::wstring& path);
// Removes surrounding spaces, then one trailing backslash when there is one.
std::wstring StripTrailingBackslash(const std::wstring& path);
// Creates the directory and all its missing parents (MakeSureDirectoryPathExists).
bool EnsureDirectory(const std::wstring& path);
