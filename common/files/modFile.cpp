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
    // Every directory up to the last backslash is made, so the path is taken as ending in one.
    std::wstring directory = path;
    if (directory.empty() || directory.back() != L'\\')
        directory += L'\\';
    for (size_t end = directory.find(L'\\', RootLength(directory)); end != std::wstring::npos;
         end = directory.find(L'\\', end + 1)) {
        const std::wstring step = directory.substr(0, end);
        if (!IsDirectory(step) && !CreateDirectoryW(step.c_str(), nullptr))
            return false;
    }
    return true;
}
