#pragma once
// Texts are UTF-16 inside the system; these convert at the boundary to the "A" calls,
// which take the system ANSI code page.
#include <string>

std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const char* text, int length);
std::wstring LowerCase(std::wstring text);
