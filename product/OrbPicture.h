#pragma once
// The orb's picture: a strip of three frames stacked top to bottom, drawn once into a memory
// DC, of which the layered orb window shows one frame at a time.
#include <windows.h>

#include "GDIImage.h"
#include "UniqueHandle.h"

enum OrbFrame : int { RestFrame = 0, HoverFrame = 1, PressedFrame = 2 };
constexpr int FrameCount = 3;

struct OrbState {
    GDIImage Strip;
    HWND OrbWindow = nullptr;
    UniqueScreenDC ScreenDC;
    UniqueMemoryDC MemoryDC;
    UniqueBitmap StripBitmap;
    // Declared last so that it goes first: a bitmap still selected into a DC cannot be deleted.
    UniqueSelection StripSelection;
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

// Draws the strip once into the memory DC and shows the rest frame.
void PrepareOrbImage();
// Shows one frame; position and z-order stay as they are.
void ShowFrame(int frame);
// Lets go of the picture and its DCs, the selection first.
void ReleaseOrbImage();
