#include "DllSearch.h"

DllSearchCalls SystemDllSearchCalls()
{
    // kernel32 is mapped into every process, so it is only looked up here, never loaded.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    DllSearchCalls calls;
    // Through the generic function pointer type, which the compiler accepts in a cast.
    calls.setDefaultDllDirectories = reinterpret_cast<BOOL(WINAPI*)(DWORD)>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    calls.setDllDirectory = &SetDllDirectoryW;
    return calls;
}

DllSearch ConfineDllSearch(const DllSearchCalls& calls)
{
    if (calls.setDefaultDllDirectories
        && calls.setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return DllSearch::SystemFolderOnly;
    return calls.setDllDirectory(L"") ? DllSearch::NoCurrentFolder : DllSearch::Unchanged;
}
