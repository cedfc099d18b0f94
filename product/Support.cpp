#include "Support.h"

#include "Text.h"

const wchar_t ProductTitle[] = L"Lumek";

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style)
{
    return MessageBoxA(owner, ToAnsi(text).c_str(), ToAnsi(caption).c_str(), style);
}
