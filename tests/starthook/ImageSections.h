/*
 * Copies the section headers of a loaded image, found through its DOS and NT headers; the module
 * handle must be the image's base address, as a loaded module's handle is.
 */
#pragma once
// The section headers of a loaded image.
#include <windows.h>

#include <vector>

inline std::vector<IMAGE_SECTION_HEADER> ImageSections(HMODULE module)
{
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* first = IMAGE_FIRST_SECTION(nt);
    return std::vector<IMAGE_SECTION_HEADER>(first, first + nt->FileHeader.NumberOfSections);
}
