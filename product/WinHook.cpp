#include "WinHook.h"

#include <utility>

#include "Layout.h"
#include "ModulePath.h"

namespace {

WinHook::Library ProductCopy;

template <typename Function>
Function ExportByOrdinal(HMODULE module, WORD ordinal)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

// By full path, so that no other directory on the search path can supply a library of
// that name.
bool WinHook::LoadFromOwnDirectory(Library& library)
{
    UniqueModule module(LoadLibraryW((OwnDirectory() + L"\\" + HookLibraryFile).c_str()));
    if (!module)
        return false;
    Library loaded;
    loaded.SetParams = ExportByOrdinal<SetParamsFunction>(module.Get(), SetParamsOrdinal);
    loaded.SubClass = ExportByOrdinal<SubClassFunction>(module.Get(), SubClassOrdinal);
    loaded.UseSendMessage =
        ExportByOrdinal<UseSendMessageFunction>(module.Get(), UseSendMessageOrdinal);
    loaded.NotePart = ExportByOrdinal<NotePartFunction>(module.Get(), NotePartOrdinal);
    // A library without all three exports is some other file of that name: never call it.
    if (!loaded.SetParams || !loaded.SubClass || !loaded.UseSendMessage)
        return false;
    loaded.Module = std::move(module);
    library = std::move(loaded);
    return true;
}

bool WinHook::Load()
{
    return Loaded() || LoadFromOwnDirectory(ProductCopy);
}

bool WinHook::Loaded()
{
    return static_cast<bool>(ProductCopy.Module);
}

LONG WinHook::ForwardMessagesOf(HWND window, SubClassCallback callback)
{
    if (!Loaded())
        return 0;
    const LONG subclassed = ProductCopy.SubClass(window, callback, 0, 0, 0, 1);
    ProductCopy.UseSendMessage(1);
    return subclassed;
}

LONG WinHook::StopForwarding()
{
    return Loaded() ? ProductCopy.SubClass(nullptr, nullptr, 0, 0, 0, 0) : 0;
}

LONG WinHook::GiveBackOnEnd(HWND part)
{
    return Loaded() && ProductCopy.NotePart ? ProductCopy.NotePart(part) : 0;
}
