#pragma once
// The product's view of StartHook.dll, the library that subclasses the taskbar from inside
// the taskbar's own process. It is loaded once, by its full path in the product's own
// directory, and stays loaded for the life of the process. Without it the orb still runs: it
// hides and covers the Start button, it only cannot hear the taskbar's messages.
#include <windows.h>

#include "StartHook.h"

namespace WinHook {

// Loads the library and takes its exports by ordinal; false when it or an export is missing.
bool Load();
bool Loaded();

// The library's SubClass; 0 (nothing done) while the library is not loaded.
LONG SubClass(HWND window, SubClassCallback callback, DWORD removeBits, DWORD addBits,
              LONG exStyle, LONG subclass);
// The library's UseSendMessage; 0 while the library is not loaded.
LONG UseSendMessage(LONG flag);

}  // namespace WinHook
