/*
 * Turns a monitor's scaling into factors and pixel lengths, and caches one monitor's dpi so the
 * system is asked only when the monitor changes or is forgotten.
 */
#include "DisplayScale.h"

#include <algorithm>
#include <cmath>

#include "SystemFunction.h"

namespace {

// MDT_EFFECTIVE_DPI: the scaling the user chose for the monitor.
constexpr int EffectiveDpi = 0;
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

SystemFunction PerMonitorDpi;

UINT SystemDpi()
{
    const UniqueScreenDC screen(GetDC(nullptr));
    const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSX);
    return dpi > 0 ? static_cast<UINT>(dpi) : StandardDpi;
}

}  // namespace

double ScaleOf(UINT dpi)
{
    return static_cast<double>(dpi) / StandardDpi;
}

int PixelsAt(int pixels, UINT dpi)
{
    const int scaled = static_cast<int>(std::lround(pixels * ScaleOf(dpi)));
    // A positive length never vanishes: 1 px at 24 dpi rounds to 0 and is kept at 1.
    return pixels >= 1 ? std::max(1, scaled) : scaled;
}

bool FollowMonitor(ScaleCache& cache, HMONITOR monitor, MonitorDpiFunction dpiOf)
{
    // A null cached monitor always asks, so the first call and the one after ForgetMonitor both
    // reach dpiOf.
    if (cache.Monitor && monitor == cache.Monitor)
        return false;
    const UINT before = cache.Dpi;
    cache.Monitor = monitor;
    cache.Dpi = dpiOf(monitor);
    return cache.Dpi != before;
}

void ForgetMonitor(ScaleCache& cache)
{
    cache.Monitor = nullptr;
}

UINT MonitorDpi(HMONITOR monitor)
{
    const auto getDpi =
        SystemFunctionAs<GetDpiForMonitorFunction>(PerMonitorDpi, L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    // With no monitor, no GetDpiForMonitor, a failed call or a zero answer, the system's dpi is
    // used.
    if (monitor && getDpi && SUCCEEDED(getDpi(monitor, EffectiveDpi, &x, &y)) && x > 0)
        return x;
    return SystemDpi();
}
