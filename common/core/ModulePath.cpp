/*
 * Derives both paths from the executable's own file name, read into a buffer that doubles from
 * MAX_PATH until the name fits.
 */
#include "ModulePath.h"

#include <windows.h>

namespace {

std::wstring OwnModuleFileName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the name was cut short.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::wstring OwnDirectory()
{
    std::wstring path = OwnModuleFileName();
    path.resize(path.find_last_of(L'\\'));
    return path;
}

std::wstring OwnExePath()
{
    const std::wstring path = OwnModuleFileName();
    const size_t nameStart = path.find_last_of(L'\\') + 1;
    const size_t dot = path.find_last_of(L'.');
    // A dot before the last backslash belongs to a directory, so C:\a.b\run becomes
    // C:\a.b\run.exe.
    const size_t baseEnd = (dot == std::wstring::npos || dot < nameStart) ? path.size() : dot;
    return path.substr(0, baseEnd) + L".exe";
}
