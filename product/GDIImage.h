#pragma once
// GDI+ through its flat interface: the session, the drawing surface and the one image class.
#include <windows.h>
// The lean Windows headers leave out the COM types that GDI+'s headers use.
#include <objidl.h>
#include <gdiplus.h>

#include <string>

#include "UniqueHandle.h"

// A started GDI+ session, shut down when its owner goes.
struct GdiplusSession {
    using Type = ULONG_PTR;
    static Type Empty() noexcept { return 0; }
    static void Close(Type token) noexcept { Gdiplus::GdiplusShutdown(token); }
};
using UniqueGdiplus = UniqueHandle<GdiplusSession>;
using UniqueGdipImage =
    UniqueHandle<NullIsEmpty<Gdiplus::GpImage*, &Gdiplus::DllExports::GdipDisposeImage>>;
using UniqueGdipGraphics =
    UniqueHandle<NullIsEmpty<Gdiplus::GpGraphics*, &Gdiplus::DllExports::GdipDeleteGraphics>>;

// Starts GDI+ version 1 with its background thread and external codecs; empty on failure.
UniqueGdiplus StartGdiplus();

// A GDI+ image loaded from a file; the image goes with the object.
class GDIImage {
public:
    // Loads the file and records its size; the GDI+ status, Ok (0) on success.
    Gdiplus::GpStatus CreateFromPath(const std::wstring& path);
    Gdiplus::GpImage* Image() const { return image_.Get(); }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }

private:
    UniqueGdipImage image_;
    UINT width_ = 0;
    UINT height_ = 0;
};
