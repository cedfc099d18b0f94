#include "modFile.h"

#include "UniqueHandle.h"

#include <windows.h>

namespace {

// Searches for the path; true when anything is found, with the first entry's attributes.
bool FindFirst(const std::wstring& path, DWORD& attributes)
{
    WIN32_FIND_DATAW record = {};
    const UniqueFind search(FindFirstFileW(path.c_str(), &record));
    attributes = record.dwFileAttributes;
    return static_cast<bool>(search);
}

bool IsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Where the directories that can be made begin: past "C:\", past the leading "\" of a path from
// the current drive's root, and past "\\server\share\" or "\\?\C:\".
size_t RootLength(const std::wstring& path)
{
    if (path.compare(0, 2, L"\\\\") == 0) {
        size_t at = 1;
        for (int separators = 2; separators < 4 && at != std::wstring::npos; ++separators)
            at = path.find(L'\\', at + 1);
        return at == std::wstring::npos ? path.size() : at + 1;
    }
    if (path.size() >= 2 && path[1] == L':')
        return path.size() > 2 && path[2] == L'\\' ? 3 : 2;
    return path.compare(0, 1, L"\\") == 0 ? 1 : 0;
}

// Calls step(part) for each part of the path below its root, from the top down, each without
// a trailing backslash, while step returns true; the path is taken as ending in a backslash.
// True when every step returned true.
template <typename Step>
bool ForEachStep(const std::wstring& path, Step step)
{
    std::wstring directory = path;
    if (directory.empty() || directory.back() != L'\\')
        directory += L'\\';
    for (size_t end = directory.find(L'\\', RootLength(directory)); end != std::wstring::npos;
         end = directory.find(L'\\', end + 1))
        if (!step(directory.substr(0, end)))
            return false;
    return true;
}

}  // namespace

bool FileExists(const std::wstring& path)
{
    DWORD attributes = 0;
    return FindFirst(path, attributes);
}

bool DirExists(const std::wstring& path)
{
    DWORD attributes = 0;
    return FindFirst(StripTrailingBackslash(path), attributes) &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring StripTrailingBackslash(const std::wstring& path)
{
    const size_t first = path.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    std::wstring trimmed = path.substr(first, path.find_last_not_of(L' ') + 1 - first);
    if (trimmed.back() == L'\\')
        trimmed.pop_back();
    return trimmed;
}

bool EnsureDirectory(const std::wstring& path)
{
    return ForEachStep(path, [](const std::wstring& step) {
        return IsDirectory(step) || CreateDirectoryW(step.c_str(), nullptr);
    });
}

std::wstring FirstReparsePoint(const std::wstring& path)
{
    std::wstring found;
    ForEachStep(path, [&found](const std::wstring& step) {
        // Without a trailing backslash: with one, the attributes are those of the link's target.
        const DWORD attributes = GetFileAttributesW(step.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            found = step;
        return attributes != INVALID_FILE_ATTRIBUTES && found.empty();
    });
    return found;
}
