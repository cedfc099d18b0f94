#pragma once
// Whether the Start menu is open, as the immersive shell of Windows 8 and later reports it
// through the visibility of its launcher: one question when the watch begins, then an event for
// each change, whatever the display language. Where the shell makes no such report (Windows 7,
// Wine) no watch begins and the state stays unknown; the caller then looks at the windows.
#include <windows.h>

struct IAppVisibility;

enum class LauncherState { Unknown, Open, Closed };
using StartMenuChanged = void (*)();

// Begins watching through this source, which the watch holds a reference to until it ends,
// calling onChange on this thread after each change it reports; false, with the state unknown,
// when there is no source or it cannot answer or take the watch.
bool WatchStartMenu(IAppVisibility* source, StartMenuChanged onChange);
// The same through the running system's source, created on this thread, which becomes a
// single-threaded COM apartment for good: the reports come in through its messages.
bool WatchSystemStartMenu(StartMenuChanged onChange);
// Ends the watch and lets go of its source.
void StopWatchingStartMenu();
LauncherState WatchedStartMenu();
