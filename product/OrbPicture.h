#pragma once
// The orb's picture: a strip of three frames stacked top to bottom, drawn once into a memory
// DC, of which the layered orb window shows one frame at a time.
#include <windows.h>

#include "OrbState.h"

// Where each frame lies in a strip of three frames stacked top to bottom.
struct StripLayout {
    SIZE OrbSize;
    POINT FrameOrigins[FrameCount];
    int BandLeft;
};
StripLayout LayOutStrip(int stripWidth, int stripHeight);
// A frame's size drawn at this scale, at least one pixel each way.
SIZE ScaledFrame(SIZE frame, double scale);
// The scale at which a ball of this size fits the room: 1 when it fits as it is.
double FitScale(SIZE ball, SIZE room);
// The box of the pixels that are at least half opaque in any of the frames stacked top to
// bottom, in a frame's coordinates; empty when there is none. The pixels are 32-bit with the
// alpha in the highest byte; each row lies stride bytes after the one above it (negative for a
// bitmap whose rows run bottom-up).
RECT OpaqueBox(const BYTE* topRow, int stride, SIZE frame, int frames);

// Draws the strip once into the memory DC and shows the rest frame.
void PrepareOrbImage();
// Shows one frame in the primary orb; position and z-order stay as they are.
void ShowFrame(OrbFrame frame);
// Shows one frame of a drawing in an orb window, the primary one's or another's; nothing before
// the drawing is drawn.
void ShowFrameIn(HWND orbWindow, const OrbDrawing& drawing, OrbFrame frame);
// Draws the frames into the drawing at the scaling (dpi) so that the ball fits the room: at
// that scaling where it fits (and for no room, 0 x 0), else smaller, until the ball as drawn
// fits; the band area's room beside them at that scaling too. Does nothing for the room and
// scaling it last fitted: the frames are drawn once per scaling, not per tick. True when it
// fitted them anew (a drawing of the same size is not drawn again).
bool FitDrawing(OrbDrawing& drawing, SIZE room, UINT dpi);
// Fits the primary orb's drawing so, and shows the frame that showed when it fitted it anew.
void FitOrb(SIZE room, UINT dpi);
// Lets go of the picture and its DCs, the selection first.
void ReleaseOrbImage();
