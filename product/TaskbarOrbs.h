#pragma once
// One orb per taskbar beside the primary one. Since Windows 8 each monitor may show a taskbar of
// its own ("Shell_SecondaryTrayWnd") with its own Start button; each gets an orb that comes and
// goes with it. The primary taskbar's orb is OrbPicture's Orb, the one the hook library's
// subclassing serves; the others are drawn from its image, each at the scaling of its own
// taskbar's monitor, and followed by the same timer.
#include <windows.h>

#include <vector>

#include "DisplayScale.h"
#include "OrbFrame.h"
#include "OrbState.h"
#include "UniqueHandle.h"

// Every orb window, the primary one's too: hidden until it has a Start button to cover, off the
// taskbar's button list, above the taskbar.
constexpr DWORD OrbStyles = WS_POPUP;
constexpr DWORD OrbExStyles = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// What the product keeps for one secondary taskbar.
struct TaskbarOrb {
    HWND Taskbar = nullptr;
    HWND StartButton = nullptr;
    UniqueWindow OrbWindow;
    OrbDrawing Drawing;
    // The scaling of the taskbar's monitor, asked for when the taskbar was last seen elsewhere.
    ScaleCache Scale;
    RECT TaskbarPlace{};
    OrbFrame ShownFrame = RestFrame;
    bool Tracking = false;
};

extern std::vector<TaskbarOrb> SecondaryOrbs;

// A secondary taskbar as found on one look: the taskbar and its Start button.
struct FoundTaskbar {
    HWND Taskbar;
    HWND StartButton;
};

// The change from the orbs there are to the taskbars found: which records go (their taskbar
// is no longer found, or shows another Start button), and which found taskbars are new.
struct TaskbarChange {
    std::vector<size_t> Gone;  // indexes into the records, highest first
    std::vector<FoundTaskbar> New;
};
TaskbarChange CompareTaskbars(const std::vector<TaskbarOrb>& orbs,
                              const std::vector<FoundTaskbar>& found);

// The record whose orb window this is; null for any other window (the primary orb's included).
TaskbarOrb* SecondaryOrbOf(HWND orbWindow);
