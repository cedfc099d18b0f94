#pragma once
// A function that only some versions of Windows have, taken from its library in the system
// folder at run time: the product runs on the systems that lack it too.
#include <windows.h>

#include "UniqueHandle.h"

// The library is looked for once and stays loaded with the slot.
struct SystemFunction {
    bool LookedFor = false;
    UniqueModule Library;
    FARPROC Function = nullptr;
};

// The function, or null where the library or the function is missing. Only the system folder
// is searched, so that no library of that name elsewhere on the search path runs in the
// product; where the system cannot be asked for its own folder (Vista and 7 without their
// loader update) the function counts as missing.
FARPROC FindSystemFunction(SystemFunction& slot, const wchar_t* library, const char* name);

template <typename Function>
Function SystemFunctionAs(SystemFunction& slot, const wchar_t* library, const char* name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(FindSystemFunction(slot, library, name)));
}
