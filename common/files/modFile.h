#pragma once
// Path probes and directory creation, through the wide calls only, so that a path outside the
// ANSI code page is never turned into question marks (which a search takes as wildcards).
// Every platform failure becomes false.
#include <string>

// True when FindFirstFileW finds anything for the path (a file or a directory; wildcards match).
bool FileExists(const std::wstring& path);
// True when the path, trimmed and without one trailing backslash, names a directory.
bool DirExists(const std::wstring& path);
// Removes surrounding spaces, then one trailing backslash when there is one.
std::wstring StripTrailingBackslash(const std::wstring& path);
// Creates the directory and all its missing parents; true when the path then names a directory.
bool EnsureDirectory(const std::wstring& path);
// The first part of the path below its root, from the top down, that is a reparse point (a
// symbolic link, junction or mount point), without a trailing backslash; empty when none is.
// A part that does not exist ends the search, as nothing below it exists either.
std::wstring FirstReparsePoint(const std::wstring& path);
