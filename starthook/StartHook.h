#pragma once
// The exports of the hook library. The product loads the library explicitly from its own
// directory and takes the exports by ordinal; all use the standard Windows calling convention
// with 32-bit arguments and results. An older copy of the library has the first three only.
#include <windows.h>

// A caller's function that hears each forwarded message; its result is not used.
typedef void(__stdcall* SubClassCallback)(UINT msg, WPARAM wParam, LPARAM lParam);

extern "C" {
// From the callback, in synchronous mode: the window gets this message instead of the forwarded one. Returns 1.
LONG __stdcall SetParams(UINT msg, WPARAM wParam, LPARAM lParam);
// Restyles (subclass 0) or subclasses another thread's window; hWnd 0 undoes. 0: failed, 2: caller's own thread.
LONG __stdcall SubClass(HWND hWnd, SubClassCallback callback, DWORD removeBits, DWORD addBits,
                        LONG exStyle, LONG subclass);
// flag 1: forward synchronously and honour SetParams; any other value: forward without waiting. Returns 1.
LONG __stdcall UseSendMessage(LONG flag);
// While subclassed: notes a child or owned window of the subclassed one, or another window of its thread, as it is now
// (shown or hidden, its place), to be put back so when the subclassing ends, however the caller ends; the first note
// of a window counts. 1 when noted.
LONG __stdcall NotePart(HWND part);
}

// The ordinals under which the library exports the functions above.
enum StartHookOrdinal : WORD {
    SetParamsOrdinal = 1,
    SubClassOrdinal = 2,
    UseSendMessageOrdinal = 3,
    NotePartOrdinal = 4,
};

typedef LONG(__stdcall* SetParamsFunction)(UINT msg, WPARAM wParam, LPARAM lParam);
typedef LONG(__stdcall* SubClassFunction)(HWND hWnd, SubClassCallback callback, DWORD removeBits,
                                          DWORD addBits, LONG exStyle, LONG subclass);
typedef LONG(__stdcall* UseSendMessageFunction)(LONG flag);
typedef LONG(__stdcall* NotePartFunction)(HWND part);
