/*
 * Looks a function up once per slot, then returns that first answer on every later call, null
 * included.
 */
#include "SystemFunction.h"

FARPROC FindSystemFunction(SystemFunction& slot, const wchar_t* library, const char* name)
{
    if (!slot.LookedFor) {
        slot.LookedFor = true;
        slot.Library.Reset(LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (slot.Library)
            slot.Function = GetProcAddress(slot.Library.Get(), name);
    }
    return slot.Function;
}
