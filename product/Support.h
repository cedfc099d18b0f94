#pragma once
// Small helpers of the product shared by its modules.
#include <windows.h>

#include <string>

#include "UniqueHandle.h"

// The product's title, the caption of its own messages.
extern const wchar_t ProductTitle[];

// A modal message box through the ANSI call; the button that closed it.
int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);

// True when another copy of the product runs in the user's session: it holds the session's
// claim of that name. Otherwise claim holds this copy's claim, which the system gives up when
// the process ends, however it ends.
bool AnotherCopyRuns(const wchar_t* claimName, UniqueKernelObject& claim);
