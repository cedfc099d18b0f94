#include "Support.h"

#include "Layout.h"
#include "Text.h"

const wchar_t ProductTitle[] = LUMEK_PRODUCT_NAME;

int ShowMessage(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style)
{
    return MessageBoxA(owner, ToAnsi(text).c_str(), ToAnsi(caption).c_str(), style);
}

bool AnotherCopyRuns(const wchar_t* claimName, UniqueKernelObject& claim)
{
    SetLastError(ERROR_SUCCESS);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, claimName);
    const DWORD error = GetLastError();
    claim.Reset(mutex);
    // A copy that runs with other rights (elevated, say) holds a claim that this one may not
    // open. Any other failure leaves the name to something else: this copy runs unclaimed
    // rather than never.
    return error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED);
}
