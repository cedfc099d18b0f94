// The floor of the product's CPU at rest: one window running the product's two timers (every
// 100 ms and every 999 ms) with nothing to do on either. What the product uses beyond it is
// the work of its ticks.
#include "OneWindow.h"

namespace {

void CALLBACK DoNothing(HWND, UINT, UINT_PTR, DWORD) {}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const HWND window = CreateOneWindow(instance);
    if (!window || !SetTimer(window, 1, 100, DoNothing) || !SetTimer(window, 2, 999, DoNothing))
        return 1;
    RunMessageLoop();
    return 0;
}
