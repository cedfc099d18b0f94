#pragma once
// The channel from a caller of the library to the target window's process: a record in a
// section of memory that has no name, so no other program can open it. The caller maps it
// writable; the target gets a read-only handle of its own, duplicated into it by the caller,
// and never writes to it. Every value the target acts on comes from here, so another program
// can neither steer the target nor make it forget its caller.
#include <windows.h>

// A part of the target (a child, or a window it owns) as the caller found it before it changed
// it: what the target gives back, however the caller ends.
struct ChildPlace {
    HWND Window;
    LONG Visible;
    RECT Place;  // in the target's client coordinates
};

constexpr int MaxChildPlaces = 16;
// Tells a channel of this build from any other section the target may have a handle to.
constexpr DWORD ChannelMagic = 0x4B484C00 | static_cast<DWORD>(sizeof(void*));

// Written by the caller alone. The fields under "live" change while the target is subclassed;
// the rest is fixed before the target hears of the channel.
struct ChannelRecord {
    DWORD Magic;
    DWORD CallerProcessId;
    HHOOK HookHandle;
    HWND TargetWindow;
    HWND CallbackDialog;
    LONG SubclassMode;
    LONG ExStyleMode;
    DWORD StyleRemove;
    DWORD StyleAdd;
    // live
    ChildPlace Children[MaxChildPlaces];
    volatile LONG ChildCount;      // counts the entries above once each is complete
    volatile LONG Wanted;          // cleared when the caller undoes the subclassing
    volatile LONG CallbackActive;  // forwarded messages are to reach the callback
    volatile LONG UseSend;         // forward synchronously and honour SetParams
    volatile LONG PendingSerial;   // counts the caller's SetParams calls
    volatile UINT PendingMsg;
    volatile WPARAM PendingWParam;
    volatile LPARAM PendingLParam;
};
