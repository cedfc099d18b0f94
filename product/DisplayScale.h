#pragma once
// The scaling of a monitor, in dots per inch (96 is 100 %). The product works in physical
// pixels and draws the orb at the scaling of the monitor that holds the taskbar.
#include <windows.h>

constexpr UINT StandardDpi = 96;

// The factor of a scaling: 1.5 at 144 dpi.
double ScaleOf(UINT dpi);
// A length given at 100 % as it is at that scaling, rounded; at least one pixel where it is one
// or more at 100 %.
int PixelsAt(int pixels, UINT dpi);

using MonitorDpiFunction = UINT (*)(HMONITOR monitor);

// The scaling last told for a monitor, so that the 100 ms tick asks the system only when the
// taskbar is on another monitor than it was. No monitor: nothing asked yet.
struct ScaleCache {
    HMONITOR Monitor = nullptr;
    UINT Dpi = StandardDpi;
};
// Follows the taskbar to its monitor, asking dpiOf for the scaling only when the monitor is not
// the one last asked about; true when the scaling differs from the one before.
bool FollowMonitor(ScaleCache& cache, HMONITOR monitor, MonitorDpiFunction dpiOf);
// The scaling changed under the same monitor (WM_DPICHANGED, a change of display settings): the
// next FollowMonitor asks again.
void ForgetMonitor(ScaleCache& cache);

// The monitor's own scaling where the system tells it (GetDpiForMonitor, Windows 8.1 and
// later); else the system's scaling, which is every monitor's there.
UINT MonitorDpi(HMONITOR monitor);
