#include "FileVersion.h"

#include "UniqueHandle.h"

#include <windows.h>

#include <string_view>

namespace {

using GetSizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
using GetInfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
using QueryValueFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

struct VersionDll {
    UniqueModule module;
    GetSizeFunction getSize = nullptr;
    GetInfoFunction getInfo = nullptr;
    QueryValueFunction queryValue = nullptr;
};

template <typename Function>
Function Export(HMODULE module, const char* name)
{
    // Through the generic function pointer type, which the compiler accepts in a cast.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The library from the system folder. Where that search cannot be asked for (Windows 7 without
// its KB2533623 update), by its full path there, with its own imports looked up beside it.
HMODULE LoadFromSystemFolder(const wchar_t* name)
{
    const HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module || GetLastError() != ERROR_INVALID_PARAMETER)
        return module;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder) + L"\\" + name;
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

VersionDll LoadVersionDll()
{
    VersionDll dll;
    dll.module.Reset(LoadFromSystemFolder(L"version.dll"));
    if (dll.module) {
        dll.getSize = Export<GetSizeFunction>(dll.module.Get(), "GetFileVersionInfoSizeW");
        dll.getInfo = Export<GetInfoFunction>(dll.module.Get(), "GetFileVersionInfoW");
        dll.queryValue = Export<QueryValueFunction>(dll.module.Get(), "VerQueryValueW");
    }
    return dll;
}

// version.dll is not one of the libraries that Windows always takes from the system folder,
// and the installer usually runs from a downloads folder where one could be planted beside
// it: it is loaded from the system folder only, once, and kept until the process ends.
const VersionDll& Version()
{
    static const VersionDll dll = LoadVersionDll();
    return dll;
}

// The file's raw version block: a buffer of as many spaces as the block has bytes, with the
// block written over its first half. Empty when the block cannot be fetched.
std::wstring FetchVersionBlock(const std::wstring& path)
{
    const VersionDll& dll = Version();
    if (!dll.getSize || !dll.getInfo)
        return std::wstring();
    DWORD handle = 0;
    const DWORD size = dll.getSize(path.c_str(), &handle);
    if (size == 0)
        return std::wstring();
    std::wstring block(size, L' ');
    if (!dll.getInfo(path.c_str(), handle, size, &block[0]))
        return std::wstring();
    return block;
}

// A string value of the block; empty when absent.
std::wstring QueryString(const std::wstring& block, const std::wstring& valuePath)
{
    void* value = nullptr;
    UINT length = 0;
    if (!Version().queryValue(block.data(), valuePath.c_str(), &value, &length) || !value)
        return std::wstring();
    const std::wstring text(static_cast<const wchar_t*>(value), length);
    return text.substr(0, text.find(L'\0'));
}

std::wstring HexDigits(unsigned value, int count)
{
    std::wstring digits(count, L'0');
    for (int i = count - 1; i >= 0; --i, value >>= 4)
        digits[i] = L"0123456789ABCDEF"[value & 0xF];
    return digits;
}

// The string table named by the block's first translation, as "\StringFileInfo\llllcccc\".
std::wstring FirstTranslationTable(const std::wstring& block)
{
    void* value = nullptr;
    UINT length = 0;
    if (!Version().queryValue(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        !value || length < sizeof(DWORD))
        return std::wstring();
    const WORD* translation = static_cast<const WORD*>(value);
    return L"\\StringFileInfo\\" + HexDigits(translation[0], 4) + HexDigits(translation[1], 4) +
           L"\\";
}

}  // namespace

std::wstring ScanFileVersion(const wchar_t* units, size_t count)
{
    // Only the FileVersion entry is ever used, so that is the only key scanned for.
    static const wchar_t key[] = L"FileVersion";
    const size_t keyLength = sizeof(key) / sizeof(key[0]) - 1;
    const std::wstring_view buffer(units, count);
    const size_t keyAt = buffer.find(key, 0, keyLength);
    if (keyAt == std::wstring_view::npos)
        return key;
    size_t valueAt = keyAt + keyLength + 1;
    // A key begins 2 bytes past a 4-byte boundary, so its value is padded by one unit at most.
    if (valueAt < count && buffer[valueAt] == L'\0')
        ++valueAt;
    const size_t valueEnd = buffer.find(L'\0', valueAt);
    if (valueEnd == std::wstring_view::npos)
        return key;
    return std::wstring(buffer.substr(valueAt, valueEnd - valueAt));
}

std::wstring ReadFileVersion(const std::wstring& path)
{
    const std::wstring block = FetchVersionBlock(path);
    if (block.empty())
        return std::wstring();
    return ScanFileVersion(block.data(), block.size());
}

std::wstring ReadCompanyName(const std::wstring& path)
{
    const std::wstring block = FetchVersionBlock(path);
    if (block.empty() || !Version().queryValue)
        return std::wstring();
    const std::wstring company = QueryString(block, L"\\StringFileInfo\\040904B0\\CompanyName");
    if (!company.empty())
        return company;
    const std::wstring table = FirstTranslationTable(block);
    return table.empty() ? std::wstring() : QueryString(block, table + L"CompanyName");
}
