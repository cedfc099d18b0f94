#include "ShellTaskBar.h"

ShellWindows Shell;

// The orb does not follow the taskbar yet: no shell window is looked up, so the left click
// has no taskbar to ask for the Start menu and the orb stays where it was created.
bool FindShellWindows()
{
    return false;
}

void StartTaskbarTracking() {}

void StopTaskbarTracking() {}
