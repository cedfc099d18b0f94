#include "WinHook.h"

#include <utility>

#include "ModulePath.h"
#include "UniqueHandle.h"

namespace {

const wchar_t LibraryFile[] = L"\\StartHook.dll";

struct HookLibrary {
    UniqueModule Module;
    SubClassFunction SubClass = nullptr;
    UseSendMessageFunction UseSendMessage = nullptr;
};

HookLibrary Library;

template <typename Function>
Function ExportByOrdinal(HMODULE module, WORD ordinal)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

// By full path, so that no other directory on the search path can supply a library of
// that name.
void LoadFromOwnDirectory()
{
    UniqueModule module(LoadLibraryW((OwnDirectory() + LibraryFile).c_str()));
    if (!module)
        return;
    const auto subClass = ExportByOrdinal<SubClassFunction>(module.Get(), SubClassOrdinal);
    const auto useSend =
        ExportByOrdinal<UseSendMessageFunction>(module.Get(), UseSendMessageOrdinal);
    // A library without all three exports is some other file of that name: never call it.
    if (!subClass || !useSend ||
        !ExportByOrdinal<SetParamsFunction>(module.Get(), SetParamsOrdinal))
        return;
    Library.Module = std::move(module);
    Library.SubClass = subClass;
    Library.UseSendMessage = useSend;
}

}  // namespace

bool WinHook::Load()
{
    if (!Loaded())
        LoadFromOwnDirectory();
    return Loaded();
}

bool WinHook::Loaded()
{
    return static_cast<bool>(Library.Module);
}

LONG WinHook::SubClass(HWND window, SubClassCallback callback, DWORD removeBits, DWORD addBits,
                       LONG exStyle, LONG subclass)
{
    if (!Loaded())
        return 0;
    return Library.SubClass(window, callback, removeBits, addBits, exStyle, subclass);
}

LONG WinHook::UseSendMessage(LONG flag)
{
    return Loaded() ? Library.UseSendMessage(flag) : 0;
}
