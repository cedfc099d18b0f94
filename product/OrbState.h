#pragma once
// The primary orb's state, in plain sight: its window, its picture and the handles that hold
// it, its mouse tracking and pressed state, and its menu. The picture's handles are acquired
// and released by OrbPicture; the window and the menu by LumekMain; the taskbar tracking reads
// and sets the pressed state. The secondary taskbars' orbs are records of TaskbarOrbs.
#include <windows.h>

#include "GDIImage.h"
#include "OrbFrame.h"
#include "UniqueHandle.h"

// The frames drawn at one size into a strip bitmap of their own, of which a layered orb window
// shows one frame at a time: the primary orb's, and each secondary taskbar's orb's, each at the
// scaling of its own taskbar's monitor.
struct OrbDrawing {
    UniqueMemoryDC MemoryDC;
    UniqueBitmap StripBitmap;
    // Declared last so that it goes first: a bitmap still selected into a DC cannot be deleted.
    UniqueSelection StripSelection;
    SIZE OrbSize{};
    POINT FrameOrigins[FrameCount]{};
    int BandLeft = 0;
    // The ball: the box of the frames' pixels that are at least half opaque, in a frame's
    // coordinates, as drawn.
    RECT Ball{};
    // The room the ball was last fitted into (none, 0 x 0, for the frames as they are) and the
    // scaling it was drawn at; no scaling (0) before the first fitting.
    SIZE FittedRoom{};
    UINT FittedDpi = 0;
};

// The primary orb: its drawing, and what all the orbs draw from (the image, the screen's DC, the
// ball's size as the image has it, before any scaling).
struct OrbState : OrbDrawing {
    GDIImage Strip;
    HWND OrbWindow = nullptr;
    UniqueScreenDC ScreenDC;
    BLENDFUNCTION Blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    SIZE NaturalBall{};
    OrbFrame ShownFrame = RestFrame;
    bool Tracking = false;
    bool Pressed = false;
    UniqueMenu OrbMenu;
};

extern OrbState Orb;
