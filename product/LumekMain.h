#pragma once
// The orb: a layered window that shows one frame of a three-frame image strip at a time,
// and its hidden owner, which keeps the orb off the taskbar's button list.
#include <windows.h>

#include "GDIImage.h"
#include "UniqueHandle.h"

enum OrbFrame : int { RestFrame = 0, HoverFrame = 1, PressedFrame = 2 };
constexpr int FrameCount = 3;
// In an OrbReaction: leave the picture as it is.
constexpr int KeepFrame = -1;

struct OrbState {
    GDIImage Strip;
    HWND OrbWindow = nullptr;
    UniqueScreenDC ScreenDC;
    UniqueBitmap StripBitmap;
    // Declared after the bitmap so that it goes first: a bitmap still selected into a DC
    // cannot be deleted.
    UniqueMemoryDC MemoryDC;
    HGDIOBJ PreviousBitmap = nullptr;
    SIZE OrbSize{};
    POINT FrameOrigins[FrameCount]{};
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    int BandLeft = 0;
    bool Tracking = false;
    bool Pressed = false;
    UniqueMenu OrbMenu;
};

extern OrbState Orb;

// Where each frame lies in a strip of three frames stacked top to bottom.
struct StripLayout {
    SIZE OrbSize;
    POINT FrameOrigins[FrameCount];
    int BandLeft;
};
StripLayout LayOutStrip(int stripWidth, int stripHeight);

enum class OrbMouse { Move, Leave, LeftButtonDown };

// What the orb does about one mouse event.
struct OrbReaction {
    bool Tracking;       // a leave notification is pending afterwards
    bool RequestLeave;   // ask for a leave notification now
    int Frame;           // the frame to show, or KeepFrame
    bool OpenStartMenu;  // ask the taskbar for its Start menu
};
OrbReaction ReactToMouse(OrbMouse event, bool tracking, bool pressed);

// Creates the windows and runs the message loop until the orb window is destroyed.
void RunOrbWindow();
// Draws the strip once into the memory DC and shows the rest frame.
void PrepareOrbImage();
// Shows one frame; position and z-order stay as they are.
void ShowFrame(int frame);
LRESULT CALLBACK OrbWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
