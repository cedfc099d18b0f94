/*
 * Starts a GDI+ session and loads images into owning handles that dispose of them when replaced or
 * destroyed.
 */
#include "GDIImage.h"

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

UniqueGdiplus StartGdiplus()
{
    const GdiplusStartupInput input(nullptr, FALSE, FALSE);
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        return UniqueGdiplus();
    return UniqueGdiplus(token);
}

GpStatus GDIImage::CreateFromPath(const std::wstring& path)
{
    UniqueGdipImage loaded;
    const GpStatus status = GdipLoadImageFromFile(path.c_str(), loaded.Put());
    if (status != Ok)
        return status;
    // The image is loaded into a local first, so a failed load leaves the previous image and its
    // size unchanged.
    image_ = std::move(loaded);
    GdipGetImageWidth(image_.Get(), &width_);
    GdipGetImageHeight(image_.Get(), &height_);
    return Ok;
}
