#pragma once
// Test helpers: a fresh folder under the temporary folder, removed with all its files, and
// the Windows names of the build's Linux paths.
#include "UniqueHandle.h"

#include <algorithm>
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

class ScratchFolder {
public:
    ScratchFolder()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static int made = 0;
        path_ = std::wstring(temp) + L"lumek-setup-test-" + std::to_wstring(GetCurrentProcessId())
            + L"-" + std::to_wstring(++made) + L"\\";
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { RemoveTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder's path, ending in a backslash.
    const std::wstring& Path() const { return path_; }

    // The names in a folder under this one (or in this one), sorted.
    std::vector<std::wstring> Names(const std::wstring& subFolder = L"") const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const UniqueFind search(FindFirstFileW((path_ + subFolder + L"*").c_str(), &found));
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
    static void RemoveTree(const std::wstring& folder)
    {
        WIN32_FIND_DATAW found;
        const UniqueFind search(FindFirstFileW((folder + L"*").c_str(), &found));
        if (search) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..")
                    continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(folder + name + L"\\");
                else
                    DeleteFileW((folder + name).c_str());
            } while (FindNextFileW(search.Get(), &found));
        }
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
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
