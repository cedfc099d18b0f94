#pragma once

// Takes and dispatches the thread's messages until WM_QUIT, or until GetMessageA fails.
void RunMessageLoop();
