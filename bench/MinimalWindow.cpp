// The reference for the product at rest: one window and nothing else.
#include "OneWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return CreateOneWindow(instance) ? RunMessageLoop() : 1;
}
