#include "SetupState.h"

#include <windows.h>

SetupState Setup;

void ShowSetupError(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), L"Lumek Setup", MB_OK | MB_ICONERROR);
}
