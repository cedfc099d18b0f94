#pragma once
// How the orb takes the Start button's place and follows the taskbar: it finds the shell's
// windows by their classes (those of Windows Vista and 7, of Windows 10 and of Windows 11),
// tells the taskbar's shape by what it holds, hides the system's Start button and sits over its
// place, shows itself only while it has a Start button to cover, stays above the taskbar unless
// a window covers the taskbar, shows its pressed frame while the Start menu is open, makes room
// for itself in the band area of a taskbar shaped as Vista's and 7's, and survives a restart of
// the taskbar. The hook library lets it hear the taskbar's
// messages as they happen; two timers of the orb window do the rest.
#include <windows.h>

#include "OrbFrame.h"

// What the taskbar holds, which tells its shape.
struct TaskbarContents {
    bool ClassicStartButton;  // the Start button is a "Button", as on Vista and 7
    bool ButtonsBeside;       // a search box or a Task View button beside the Start button
    bool XamlContent;         // a XAML layer draws the buttons, as on Windows 11
};
enum class TaskbarShape {
    // Vista and 7: the band area follows the Start button; the orb, wider than the button,
    // stands out above the taskbar, and the band area makes room for it.
    Classic,
    // Windows 10 (or 11 with a taskbar of 10's shape): the shell lays out the Start button's
    // neighbours itself; the orb's ball is centred on the button.
    Immersive,
    // Windows 11: the Start button moves with the programs' buttons, centred by default.
    Xaml,
};
TaskbarShape ShapeOf(const TaskbarContents& contents);

struct ShellWindows {
    HWND TaskbarWindow = nullptr;
    HWND StartMenuWindow = nullptr;
    HWND StartButton = nullptr;
    HWND BandWindow = nullptr;
    // The taskbar's monitor, or the orb's after a display change; null when off every monitor.
    HMONITOR TaskbarMonitor = nullptr;
    TaskbarShape Shape = TaskbarShape::Classic;
};

extern ShellWindows Shell;
// The taskbar that the orb has taken over (its Start button hidden, the taskbar subclassed), or
// null. The shell's windows are looked up again whenever the Start menu is gone, so
// Shell.TaskbarWindow alone cannot tell that the taskbar was replaced.
extern HWND HookedTaskbar;

// Decisions on plain values.

// The orb's top-left corner for a Start button with this window rectangle, at that scaling.
POINT OrbCorner(const RECT& startButton, UINT dpi);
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

// On the taskbars of Windows 10 and 11 the ball (the opaque part of the orb's frames) stands
// for the Start button. The room it may take: across the taskbar its thickness, along it the
// button's clickable extent (its window widened by onePixel) and a few pixels more.
SIZE BallRoom(const RECT& button, const RECT& taskbar, int onePixel);
// The orb's corner that centres its ball (in the frame's coordinates) on the Start button,
// with the ball inside the taskbar's thickness.
POINT CentredOrbCorner(const RECT& button, const RECT& taskbar, const RECT& ball);

// Windows 10 and 11 host the Start menu in a process of its own.
enum class MenuHost { None, Older, Current };
// Whose process this is, by its image's path: "StartMenuExperienceHost.exe" is the Start
// menu's (Current), "ShellExperienceHost.exe" was before Windows 10 1903 (Older).
MenuHost MenuHostOf(const wchar_t* imagePath);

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
// Looks at what the taskbar holds.
TaskbarContents ReadTaskbarContents();
// Asks the compositor, through its library in the system folder.
Cloaking ReadCloaking(HWND window);
// Whether the Start menu is open: as the shell reports it where it does, or else whether the
// Start menu that FindShellWindows found is open.
bool StartMenuIsOpen();
// Shows the orb pressed, and above the taskbar, while the Start menu is open; true then.
bool FollowStartMenu();
// Moves the orb over the Start button when it is not there already; on the taskbars of
// Windows 10 and 11 it first draws the orb smaller where its ball would not fit.
void PositionOrb();
// How many top-level windows lie above this one; their count when it is not among them.
int ZOrderIndex(HWND window);
bool IsAboveTaskbar(HWND window);
// Applies the topmost rule to the orb for the current foreground window.
void TopMostIfTaskBarIsVisible();
// Moves the band area to make room for the orb when it is not in place, on a taskbar shaped as
// Vista's and 7's only.
void ShiftTaskBands();
void CALLBACK FastTick(HWND window, UINT message, UINT_PTR id, DWORD time);
void CALLBACK SlowTick(HWND window, UINT message, UINT_PTR id, DWORD time);
// Hears every message of the subclassed taskbar, on the orb's thread, while the taskbar's
// thread waits.
void __stdcall TaskbarCallback(UINT msg, WPARAM wParam, LPARAM lParam);

// Asks the taskbar for its Start menu, as the Start button would.
void OpenStartMenu();
// A click on an orb: the primary one asks the taskbar for its Start menu, a secondary taskbar's
// clicks that taskbar's own Start button, which opens the Start menu on its monitor.
void OpenStartMenuFrom(HWND orbWindow);
// True for the orb whose Start menu is open.
bool ShowsPressed(HWND orbWindow);
// Shows a frame in an orb, the primary one or a secondary taskbar's.
void ShowOrbFrame(HWND orbWindow, OrbFrame frame);
// Looks for the secondary taskbars (Windows 8 and later, one per monitor): an orb for each new
// one that has a Start button, none any more for one that is gone or hidden.
void FollowSecondaryTaskbars();
// Gives each secondary taskbar its Start button back and takes its orb away.
void LetSecondaryTaskbarsGo();
// After a change of the display settings the taskbar counts as on the orb's monitor, and its
// scaling is asked for anew.
void NoteDisplayChange();
// A monitor's scaling changed (WM_DPICHANGED): the orb is drawn anew at the taskbar's.
void NoteScalingChange();

// Puts the orb over the Start button and starts following the taskbar.
void StartTaskbarTracking();
// Gives the taskbar back its own procedure and its own Start button.
void StopTaskbarTracking();
// The session ends: gives the taskbar back and ends this process.
void EndWithSession();
