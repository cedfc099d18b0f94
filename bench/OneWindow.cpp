/*
 * Makes the single window of the bench's reference programs. Its procedure posts WM_QUIT on
 * WM_DESTROY, so closing the window ends RunMessageLoop and with it the program.
 */
#include "OneWindow.h"

namespace {

LRESULT CALLBACK OneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND CreateOneWindow(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = OneWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "LumekBenchMinimal";
    // A second call in the same process fails here, because the class is already registered, and
    // so returns null.
    if (!RegisterClassA(&windowClass))
        return nullptr;
    const HWND window = CreateWindowA(windowClass.lpszClassName, "Minimal", WS_OVERLAPPEDWINDOW,
                                      CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr,
                                      instance, nullptr);
    if (window)
        ShowWindow(window, SW_SHOWNORMAL);
    return window;
}
