#pragma once
// Reads the FileVersion text of an executable by scanning its raw version block.
#include <cstddef>
#include <string>

// The FileVersion text found by a plain text scan over a raw version block of UTF-16 code
// units; pure, so that crafted blocks can be tested and fuzzed.
std::wstring ScanFileVersion(const wchar_t* units, size_t count);
// The FileVersion text of the file; empty when it has no version block that can be fetched.
std::wstring ReadFileVersion(const std::wstring& path);
// The CompanyName string of the file's version information; empty when absent.
std::wstring ReadCompanyName(const std::wstring& path);
