/*
 * Converts between UTF-16 and the system ANSI code page with two calls each: one measures the
 * result, the other fills a buffer of that size.
 */
#include "Text.h"

#include <windows.h>

std::string ToAnsi(const std::wstring& text)
{
    const int wide = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string ansi(bytes, '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), wide, &ansi[0], bytes, nullptr, nullptr);
    return ansi;
}

std::wstring FromAnsi(const char* text, int length)
{
    // A length of -1 reads up to the null and keeps that null in the result.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    std::wstring wide(units, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, length, &wide[0], units);
    return wide;
}

std::wstring LowerCase(std::wstring text)
{
    CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}
