#pragma once
// One move-only owner for every kind of platform handle: files, searches, registry keys,
// modules, GDI objects, windows, menus and hooks. The owners of COM objects, built on it, are in
// ComOwners.h.
#include <windows.h>

#include <utility>

template <typename Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Type handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    Type Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Traits::Empty(); }

    // For out-parameters: closes what is held and lets the callee write the new handle.
    Type* Put() noexcept
    {
        Reset();
        return &handle_;
    }
    Type Release() noexcept { return std::exchange(handle_, Traits::Empty()); }
    void Reset(Type handle = Traits::Empty()) noexcept
    {
        if (handle_ != Traits::Empty())
            Traits::Close(handle_);
        handle_ = handle;
    }

private:
    Type handle_ = Traits::Empty();
};

// Handles whose empty value is null, closed by one call taking the handle.
template <typename T, auto CloseFunction>
struct NullIsEmpty {
    using Type = T;
    static Type Empty() noexcept { return nullptr; }
    static void Close(Type handle) noexcept { CloseFunction(handle); }
};

// Handles whose empty value is INVALID_HANDLE_VALUE (files and searches).
template <auto CloseFunction>
struct InvalidIsEmpty {
    using Type = HANDLE;
    static Type Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static void Close(Type handle) noexcept { CloseFunction(handle); }
};

using UniqueFile = UniqueHandle<InvalidIsEmpty<&CloseHandle>>;
using UniqueFind = UniqueHandle<InvalidIsEmpty<&FindClose>>;
// A snapshot of the process table, which fails as a file does.
using UniqueSnapshot = UniqueHandle<InvalidIsEmpty<&CloseHandle>>;
using UniqueKernelObject = UniqueHandle<NullIsEmpty<HANDLE, &CloseHandle>>;
using UniqueKey = UniqueHandle<NullIsEmpty<HKEY, &RegCloseKey>>;
using UniqueModule = UniqueHandle<NullIsEmpty<HMODULE, &FreeLibrary>>;
using UniqueMemoryDC = UniqueHandle<NullIsEmpty<HDC, &DeleteDC>>;
using UniqueBitmap = UniqueHandle<NullIsEmpty<HBITMAP, &DeleteObject>>;
using UniqueBrush = UniqueHandle<NullIsEmpty<HBRUSH, &DeleteObject>>;
using UniqueWindow = UniqueHandle<NullIsEmpty<HWND, &DestroyWindow>>;
using UniqueMenu = UniqueHandle<NullIsEmpty<HMENU, &DestroyMenu>>;
using UniqueHook = UniqueHandle<NullIsEmpty<HHOOK, &UnhookWindowsHookEx>>;

// A device context of the whole screen (GetDC or GetWindowDC of no window), given back with
// ReleaseDC rather than deleted.
struct ScreenDCRelease {
    using Type = HDC;
    static Type Empty() noexcept { return nullptr; }
    static void Close(Type dc) noexcept { ReleaseDC(nullptr, dc); }
};
using UniqueScreenDC = UniqueHandle<ScreenDCRelease>;

// An object selected into a device context: the object that the context held before is
// selected back when the owner goes, so that the selected object can then be deleted.
struct Selection {
    HDC Context;
    HGDIOBJ Previous;
    bool operator!=(const Selection& other) const noexcept
    {
        return Context != other.Context || Previous != other.Previous;
    }
};
struct SelectBack {
    using Type = Selection;
    static Type Empty() noexcept { return {nullptr, nullptr}; }
    static void Close(Type selection) noexcept { SelectObject(selection.Context, selection.Previous); }
};
using UniqueSelection = UniqueHandle<SelectBack>;

// Selects the object into the context, to be selected out again when the owner goes.
inline UniqueSelection SelectInto(HDC context, HGDIOBJ object) noexcept
{
    return UniqueSelection({context, SelectObject(context, object)});
}
