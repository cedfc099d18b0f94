#pragma once
// Test helpers: a fresh folder under the temporary folder, removed with everything in it, the
// bytes of files, and the Windows names of the build's Linux paths.
#include "UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The Windows path of a Linux path: Wine shows the Linux root as drive Z:.
inline std::wstring WindowsPathOf(const std::string& linuxPath)
{
    std::wstring path = L"Z:";
    for (const char c : linuxPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

// A folder of the build named by an environment variable that the test runner sets.
inline std::wstring BuildFolder(const char* variable)
{
    const char* value = getenv(variable);
    return WindowsPathOf(value ? value : "");
}

// A fresh folder under the temporary folder, removed with everything in it. Its name tells
// what it is for, then this process and a count, so that two test programs running side by
// side, or two folders of one program, never meet.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::wstring& name)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static int made = 0;
        root_ = std::wstring(temp) + name + L" " + std::to_wstring(GetCurrentProcessId()) + L" "
            + std::to_wstring(++made);
        // A folder of the same name can only be left from an earlier process that ended early.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
        std::filesystem::create_directories(root_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, ending in a backslash.
    std::wstring Path() const { return root_ + L"\\"; }

    // The path of a file or folder in it.
    std::wstring operator/(const std::wstring& name) const { return Path() + name; }

    // The names in a folder under this one (or in this one), sorted.
    std::vector<std::wstring> Names(const std::wstring& subFolder = L"") const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const UniqueFind search(FindFirstFileW((Path() + subFolder + L"*").c_str(), &found));
        if (!search)
            return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..")
                names.push_back(name);
        } while (FindNextFileW(search.Get(), &found));
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::wstring root_;
};

inline std::string ReadBytes(const std::wstring& path)
{
    std::string bytes;
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    char chunk[4096];
    DWORD read = 0;
    while (file && ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0)
        bytes.append(chunk, read);
    return bytes;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes)
{
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                      nullptr));
    DWORD written = 0;
    return file
        && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
}
