#pragma once
// How the orb takes the Start button's place and follows the taskbar: it finds the shell's
// windows by their classes (those of Windows Vista and 7, and of Windows 10), hides the
// system's Start button and sits over its place, shows itself only while it has a Start
// button to cover, stays above the taskbar unless a window covers the taskbar, shows its
// pressed frame while the Start menu is open, makes room for itself in the taskbar's band
// area, and survives a restart of the taskbar. The hook library lets it hear the taskbar's
// messages as they happen; two timers of the orb window do the rest.
#include <windows.h>

struct ShellWindows {
    HWND TaskbarWindow = nullptr;
    HWND StartMenuWindow = nullptr;
    HWND StartButton = nullptr;
    HWND BandWindow = nullptr;
    // The taskbar's monitor, or the orb's after a display change; null when off every monitor.
    HMONITOR TaskbarMonitor = nullptr;
};

extern ShellWindows Shell;
// True while the orb has taken over a taskbar: its Start button hidden, the taskbar subclassed.
extern bool Hooked;

// Decisions on plain values.

// The orb's top-left corner for a Start button with this window rectangle.
POINT OrbCorner(const RECT& startButton);
// True when an orb with this window rectangle is not at the corner.
bool OrbMustMove(const RECT& orb, POINT corner);
// True when the taskbar touches exactly one side edge of the monitor; one that spans the
// monitor's width, at the top or the bottom, is not vertical.
bool TaskbarIsVertical(const RECT& monitor, const RECT& taskbar);

// Where the band area belongs, in the taskbar's client coordinates.
struct BandPlacement {
    bool Move;  // false: it stays where it is
    RECT Rect;
};
// On a taskbar that is not vertical the band area keeps its size and begins bandLeft pixels
// from the taskbar's left edge, at its top.
BandPlacement PlaceBands(bool vertical, const RECT& bandInTaskbar, int bandLeft);

// A closed Start menu is one that stays visible while closed (Windows 10 has it cloaked).
enum class WindowRole { StartMenu, ClosedStartMenu, Taskbar, Orb, Other };
enum class OrbLayer { Topmost, NotTopmost, AsItIs };
struct TopmostChoice {
    OrbLayer Layer;
    bool RaiseForeground;  // put the foreground window on top of its group
};
// The orb stays above the taskbar and the Start menu, but below a foreground window that
// covers the taskbar. A closed Start menu covers nothing: it neither lifts the orb nor is
// raised over it.
TopmostChoice ChooseTopmost(WindowRole foreground, bool foregroundAboveTaskbar);

// What the desktop compositor says of a window: hidden by it (cloaked) or not, or Unknown
// where it cannot tell (no compositor, or a system that never cloaks).
enum class Cloaking { Unknown, Cloaked, Uncloaked };
// Windows 10 keeps its Start menu visible while closed and has the compositor cloak it; on the
// older systems a closed menu is hidden. The menu is open when it is visible and not cloaked.
bool MenuIsOpen(bool visible, Cloaking cloaking);

enum class TaskbarStep { LookForTaskbar, KeepTaskbar, LetTaskbarGo };
// The slow timer's step. A taskbar that is gone, or that the shell has replaced with another
// since it was taken over, is let go; the next tick takes over the one there is then.
TaskbarStep NextTaskbarStep(bool hooked, HWND taskbar, bool taskbarExists, HWND hookedTaskbar);

// Against the live windows.

// Looks up the shell's windows; true when a visible taskbar and its Start button are known.
bool FindShellWindows();
// Asks the compositor, through its library in the system folder.
Cloaking ReadCloaking(HWND window);
// Whether the Start menu that FindShellWindows found is open.
bool StartMenuIsOpen();
// Moves the orb over the Start button when it is not there already.
void PositionOrb();
// How many top-level windows lie above this one; their count when it is not among them.
int ZOrderIndex(HWND window);
bool IsAboveTaskbar(HWND window);
// Applies the topmost rule to the orb for the current foreground window.
void TopMostIfTaskBarIsVisible();
// Moves the band area to make room for the orb when it is not in place.
void ShiftTaskBands();
void CALLBACK FastTick(HWND window, UINT message, UINT_PTR id, DWORD time);
void CALLBACK SlowTick(HWND window, UINT message, UINT_PTR id, DWORD time);
// Hears every message of the subclassed taskbar, on the orb's thread, while the taskbar's
// thread waits.
void __stdcall TaskbarCallback(UINT msg, WPARAM wParam, LPARAM lParam);

// Asks the taskbar for its Start menu, as the Start button would.
void OpenStartMenu();
// After a change of the display settings the taskbar counts as on the orb's monitor.
void NoteDisplayChange();

// Puts the orb over the Start button and starts following the taskbar.
void StartTaskbarTracking();
// Gives the taskbar back its own procedure and its own Start button.
void StopTaskbarTracking();
// The session ends: gives the taskbar back and ends this process.
void EndWithSession();
