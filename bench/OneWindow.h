#pragma once
// The least a Windows program with one window does: one class, one visible window and the
// message loop until the window is closed. The programs that the product is held against at
// rest add to it only what they compare.
#include "MessageLoop.h"

#include <windows.h>

// The visible window, or null when it could not be made.
HWND CreateOneWindow(HINSTANCE instance);
