#pragma once
// Registry value helpers over the wide registry calls of advapi32: the values hold paths,
// which an ANSI conversion would turn into question marks outside the code page. Nothing is
// reported to the caller: a failing read gives its neutral result, a failing write writes
// nothing.
#include <windows.h>

#include <cstdint>
#include <string>

// The result of a registry read: nothing, a text or a 32-bit number.
struct RegValue {
    enum class Kind { Nothing, Text, Number };
    Kind kind = Kind::Nothing;
    std::wstring text;
    int32_t number = 0;

    static RegValue Text(std::wstring text);
    static RegValue Number(int32_t number);

    // Nothing equals the empty text only; a number equals no text.
    bool Equals(const std::wstring& other) const;
};

// Writes a REG_SZ value, creating the key and its parents; an empty text is stored as " ".
void RegWriteString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                    const std::wstring& value);
// Writes a REG_DWORD value, creating the key and its parents.
void RegWriteNumber(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                    DWORD value);
// Reads a text value whole, or a REG_DWORD as its number; absent value or key read as
// the empty text; a root that is not a predefined key reads as nothing.
RegValue RegReadValue(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
