#pragma once
// The shell's own windows that the orb works with, and the three points where the orb's life
// meets the taskbar: before start-up, once the orb shows, and after its message loop.
#include <windows.h>

struct ShellWindows {
    HWND TaskbarWindow = nullptr;
    HWND StartMenuWindow = nullptr;
    HWND StartButton = nullptr;
    HWND BandWindow = nullptr;
    HMONITOR TaskbarMonitor = nullptr;
};

extern ShellWindows Shell;

// Looks up the shell's windows; true when the taskbar and its Start button are known.
bool FindShellWindows();
// Puts the orb over the Start button and starts following the taskbar.
void StartTaskbarTracking();
// Gives the taskbar back its own Start button.
void StopTaskbarTracking();
