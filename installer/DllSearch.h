#pragma once
// Where the installer's later library loads may look. It usually runs from a downloads folder
// with administrator rights, where a library could be planted beside it under a system
// library's name.
#include <windows.h>

// The two kernel32 calls that confine the search. SetDefaultDllDirectories came with an update
// of Windows 7 (KB2533623) and may be missing there, so it is looked up when the installer runs.
struct DllSearchCalls {
    BOOL(WINAPI* setDefaultDllDirectories)(DWORD directoryFlags);  // null where missing
    BOOL(WINAPI* setDllDirectory)(LPCWSTR folder);
};

// The calls as this system's kernel32 offers them.
DllSearchCalls SystemDllSearchCalls();

enum class DllSearch {
    SystemFolderOnly,  // every later load looks in the system folder only
    NoCurrentFolder,   // the fallback: the current folder is out of the search
    Unchanged,         // neither call worked
};

// Confines the search to the system folder, or where that cannot be done, at least takes the
// current folder out of it.
DllSearch ConfineDllSearch(const DllSearchCalls& calls);
