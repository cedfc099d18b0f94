#pragma once
// The orb's three frames, in the order the strip stacks them top to bottom.

// KeepFrame: no change of frame; it names no frame of the strip.
enum OrbFrame : int { KeepFrame = -1, RestFrame = 0, HoverFrame = 1, PressedFrame = 2 };
constexpr int FrameCount = 3;

constexpr bool IsStripFrame(OrbFrame frame)
{
    return frame >= RestFrame && frame < FrameCount;
}
