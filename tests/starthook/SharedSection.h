#pragma once
// The hook library's shared record as it lies in the "Shared" section of the loaded image:
// every process that has the library loaded sees the same memory here.
#include "SharedState.h"

#include <windows.h>

#include <cstring>

inline const IMAGE_SECTION_HEADER* FindImageSection(HMODULE module, const char* name)
{
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (std::strncmp(reinterpret_cast<const char*>(section->Name), name, IMAGE_SIZEOF_SHORT_NAME) == 0)
            return section;
    }
    return nullptr;
}

// Read-only: the tests look at the library's state, they never change it behind its back.
inline const volatile SharedRecord* SharedView(HMODULE module)
{
    const IMAGE_SECTION_HEADER* section = FindImageSection(module, "Shared");
    if (!section)
        return nullptr;
    return reinterpret_cast<const volatile SharedRecord*>(reinterpret_cast<const BYTE*>(module) +
                                                          section->VirtualAddress);
}
