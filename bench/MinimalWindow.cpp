// The reference for the product at rest: one window and nothing else.
#include "OneWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    if (!CreateOneWindow(instance))
        return 1;
    RunMessageLoop();
    return 0;
}
