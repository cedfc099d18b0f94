#include "modFile.h"

#include "Text.h"
#include "UniqueHandle.h"

#include <windows.h>
#include <imagehlp.h>

namespace {

// Searches for the path; true when anything is found, with the first entry's attributes.
bool FindFirst(const std::wstring& path, DWORD& attributes)
{
    WIN32_FIND_DATAA record = {};
    const UniqueFind search(FindFirstFileA(ToAnsi(path).c_str(), &record));
    attributes = record.dwFileAttributes;
    return static_cast<bool>(search);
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
    // MakeSureDirectoryPathExists creates directories only up to the last backslash.
    std::wstring directory = path;
    if (directory.empty() || directory.back() != L'\\')
        directory += L'\\';
    return MakeSureDirectoryPathExists(ToAnsi(directory).c_str()) != FALSE;
}
