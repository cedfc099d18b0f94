// The floor of any installer's time under the system it runs on: a program that ends at once,
// built like the shipped programs. Its start to its end is what starting a process costs.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return 0;
}
