#pragma once
// What the bench's helper programs share: the clock, starting a program, and the failure
// report that scripts/bench shows.
#include "UniqueHandle.h"

#include <windows.h>

#include <cstdio>
#include <string>

inline LONGLONG Ticks()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline long long Microseconds(LONGLONG ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return ticks * 1000000 / frequency.QuadPart;
}

// Starts a program without arguments; its process, or an empty owner when it did not start.
inline UniqueKernelObject StartProgram(const wchar_t* path)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\"";
    if (!CreateProcessW(path, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return UniqueKernelObject();
    const UniqueKernelObject thread(started.hThread);
    return UniqueKernelObject(started.hProcess);
}

// The exit code of a helper that could not measure; what went wrong goes to stderr.
inline int Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    return 1;
}
