#include "MessageLoop.h"

#include <windows.h>

void RunMessageLoop()
{
    MSG message;
    // GetMessageA gives -1 when it fails; that ends the loop too instead of spinning on it.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
