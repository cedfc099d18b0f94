#pragma once
// The orb: a layered window that shows one frame of a three-frame image strip at a time,
// and its hidden owner, which keeps the orb off the taskbar's button list.
#include <windows.h>

#include "OrbPicture.h"

// In an OrbReaction: leave the picture as it is.

// MenuEnded: the orb's right-click menu has closed. Its loop had the mouse and may have ended
// the orb's leave tracking without a leave.
enum class OrbMouse { Move, Leave, LeftButtonDown, MenuEnded };

// What the orb does about one mouse event.
struct OrbReaction {
    bool Tracking;       // a leave notification is pending afterwards
    bool RequestLeave;   // ask for a leave notification now
    OrbFrame Frame;      // the frame to show, or KeepFrame
    bool OpenStartMenu;  // ask the taskbar for its Start menu
};
OrbReaction ReactToMouse(OrbMouse event, bool tracking, bool pressed);

// Creates the windows and runs the message loop until the orb window is destroyed.
void RunOrbWindow();
LRESULT CALLBACK OrbWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
