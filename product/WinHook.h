#pragma once
// The product's view of the hook library, which subclasses the taskbar from inside the
// taskbar's own process. It is loaded once, by its full path in the product's own directory,
// and stays loaded for the life of the process. Without it the orb still runs: it hides and
// covers the Start button, it only cannot hear the taskbar's messages.
#include <windows.h>

#include "StartHook.h"
#include "UniqueHandle.h"

namespace WinHook {

// A loaded copy of the library with its exports, taken by ordinal. NotePart is null in an older
// copy, which has the first three only.
struct Library {
    UniqueModule Module;
    SetParamsFunction SetParams = nullptr;
    SubClassFunction SubClass = nullptr;
    UseSendMessageFunction UseSendMessage = nullptr;
    NotePartFunction NotePart = nullptr;
};

// Loads the library from the running program's own directory into library; false when the
// file or one of its first three exports is missing, and library is then left empty.
bool LoadFromOwnDirectory(Library& library);

// The product's one copy of the library.
bool Load();
bool Loaded();

// Subclasses the window of another process so that each of its messages reaches callback,
// synchronously (the window's thread waits on the callback for a short bound at most); 0 when
// nothing was done, which is always so while the library is not loaded.
LONG ForwardMessagesOf(HWND window, SubClassCallback callback);
// Ends the forwarding and gives the window back its own procedure; 0 when nothing was undone.
LONG StopForwarding();
// Before the product changes a part of the forwarded window (hides its Start button, moves its
// band area): the window's process puts it back as it is now however the product ends. 0 when
// it will not (no forwarding, or a library too old to do it).
LONG GiveBackOnEnd(HWND part);

}  // namespace WinHook
