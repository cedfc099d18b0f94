#pragma once
// What the bench's helper programs share: the clock, waiting, the desktop, starting a program,
// and the failure report that scripts/bench shows.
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

const DWORD PollLimitMs = 60000;
// Fine enough for figures of a tenth of a second and more, light enough not to slow the
// programs being timed.
const DWORD PollMs = 2;
// A user starts an installer on a desktop that has finished starting; Wine's goes on loading
// for a moment after its taskbar appears.
const DWORD DesktopSettleMs = 1000;

// Polls until done() holds; false when it does not within PollLimitMs.
template <typename Condition>
bool WaitUntil(Condition done)
{
    const ULONGLONG deadline = GetTickCount64() + PollLimitMs;
    while (!done()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(PollMs);
    }
    return true;
}

// Waits until the desktop and its shell's taskbar are up and have settled; asking for the
// desktop window starts Wine's desktop, with its taskbar, when none runs.
inline bool WaitForDesktop()
{
    GetDesktopWindow();
    if (!WaitUntil([] { return FindWindowA("Shell_TrayWnd", nullptr) != nullptr; }))
        return false;
    Sleep(DesktopSettleMs);
    return true;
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
