#pragma once
// Small helpers of the product shared by its modules.
#include <windows.h>

#include <string>

// The product's title, the caption of its own messages.
extern const wchar_t ProductTitle[];

// A modal message box through the ANSI call; the button that closed it.
int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
