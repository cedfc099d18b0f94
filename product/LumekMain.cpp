#include "LumekMain.h"

#include "Options.h"
#include "ShellTaskBar.h"
#include "Text.h"

using namespace Gdiplus::DllExports;

OrbState Orb;

namespace {

const wchar_t OrbClassName[] = L"LUMEK_WIN";
const wchar_t OwnerClassName[] = L"BUTTON";
const wchar_t OwnerWindowName[] = L"LUMEK40615392";
constexpr DWORD OrbStyles = WS_POPUP | WS_VISIBLE;
constexpr DWORD OrbExStyles = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
// The size the orb has until the first layered update gives it the size of a frame.
constexpr int InitialOrbWidth = 640;
constexpr int InitialOrbHeight = 480;
// The gap the taskbar's band area keeps to the right of the orb.
constexpr int BandGap = 16;

void RegisterOrbClass(HINSTANCE instance)
{
    const std::string className = ToAnsi(OrbClassName);
    WNDCLASSA orbClass{};
    orbClass.lpfnWndProc = OrbWndProc;
    orbClass.hInstance = instance;
    orbClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    orbClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    orbClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    orbClass.lpszClassName = className.c_str();
    RegisterClassA(&orbClass);
}

UniqueWindow CreateHiddenOwner(HINSTANCE instance)
{
    return UniqueWindow(CreateWindowExA(0, ToAnsi(OwnerClassName).c_str(),
                                        ToAnsi(OwnerWindowName).c_str(), WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, instance, nullptr));
}

// The orb belongs to the owner, which destroys it at the latest when the owner goes.
void CreateOrb(HINSTANCE instance, HWND owner)
{
    CreateWindowExA(OrbExStyles, ToAnsi(OrbClassName).c_str(), nullptr, OrbStyles, CW_USEDEFAULT,
                    CW_USEDEFAULT, InitialOrbWidth, InitialOrbHeight, owner, nullptr, instance,
                    nullptr);
}

void RunMessageLoop()
{
    MSG message;
    // GetMessageA gives -1 when it fails; that ends the loop too instead of spinning on it.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

UniqueBitmap CreateStripBitmap(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows run bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    void* bits = nullptr;
    return UniqueBitmap(
        CreateDIBSection(Orb.ScreenDC.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}

void DrawStrip(int width, int height)
{
    UniqueGdipGraphics graphics;
    GdipCreateFromHDC(Orb.MemoryDC.Get(), graphics.Put());
    GdipDrawImageRect(graphics.Get(), Orb.Strip.Image(), 0, 0, static_cast<Gdiplus::REAL>(width),
                      static_cast<Gdiplus::REAL>(height));
}

void OnCreate(HWND window)
{
    Orb.OrbWindow = window;
    Orb.ScreenDC.Reset(GetWindowDC(nullptr));
    Orb.OrbMenu = BuildOrbMenu();
}

void OnDestroy()
{
    Orb.OrbMenu.Reset();
    Orb.Strip = GDIImage();
    SelectObject(Orb.MemoryDC.Get(), Orb.PreviousBitmap);
    Orb.StripBitmap.Reset();
    Orb.MemoryDC.Reset();
    Orb.ScreenDC.Reset();
    PostQuitMessage(0);
}

void OnMouse(OrbMouse event)
{
    const OrbReaction reaction = ReactToMouse(event, Orb.Tracking, Orb.Pressed);
    Orb.Tracking = reaction.Tracking;
    if (reaction.RequestLeave) {
        TRACKMOUSEEVENT request{sizeof(request), TME_LEAVE, Orb.OrbWindow, 0};
        TrackMouseEvent(&request);
    }
    if (reaction.Frame != KeepFrame)
        ShowFrame(reaction.Frame);
    if (reaction.OpenStartMenu)
        SendMessageA(Shell.TaskbarWindow, WM_SYSCOMMAND, SC_TASKLIST, 0);
}

}  // namespace

StripLayout LayOutStrip(int stripWidth, int stripHeight)
{
    // A third of the strip, to the nearest whole row.
    const int frameHeight = (stripHeight + 1) / 3;
    StripLayout layout{};
    layout.OrbSize = {stripWidth, frameHeight};
    for (int frame = 0; frame < FrameCount; ++frame)
        layout.FrameOrigins[frame] = {0, frame * frameHeight};
    layout.BandLeft = stripWidth + BandGap;
    return layout;
}

OrbReaction ReactToMouse(OrbMouse event, bool tracking, bool pressed)
{
    switch (event) {
    case OrbMouse::Move:
        if (tracking)
            return {true, false, KeepFrame, false};
        return {true, true, pressed ? KeepFrame : HoverFrame, false};
    case OrbMouse::Leave:
        return {false, false, pressed ? KeepFrame : RestFrame, false};
    case OrbMouse::LeftButtonDown:
        return {tracking, false, KeepFrame, !pressed};
    }
    return {tracking, false, KeepFrame, false};
}

void RunOrbWindow()
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterOrbClass(instance);
    const UniqueWindow owner = CreateHiddenOwner(instance);
    CreateOrb(instance, owner.Get());
    ShowWindow(Orb.OrbWindow, SW_SHOWNORMAL);
    UpdateWindow(Orb.OrbWindow);
    SetFocus(Orb.OrbWindow);
    PrepareOrbImage();
    StartTaskbarTracking();
    RunMessageLoop();
    StopTaskbarTracking();
}

void PrepareOrbImage()
{
    const int width = static_cast<int>(Orb.Strip.Width());
    const int height = static_cast<int>(Orb.Strip.Height());
    const StripLayout layout = LayOutStrip(width, height);
    Orb.BandLeft = layout.BandLeft;
    Orb.StripBitmap = CreateStripBitmap(width, height);
    Orb.MemoryDC.Reset(CreateCompatibleDC(Orb.ScreenDC.Get()));
    Orb.PreviousBitmap = SelectObject(Orb.MemoryDC.Get(), Orb.StripBitmap.Get());
    DrawStrip(width, height);
    Orb.OrbSize = layout.OrbSize;
    for (int frame = 0; frame < FrameCount; ++frame)
        Orb.FrameOrigins[frame] = layout.FrameOrigins[frame];
    ShowFrame(RestFrame);
}

void ShowFrame(int frame)
{
    UpdateLayeredWindow(Orb.OrbWindow, Orb.ScreenDC.Get(), nullptr, &Orb.OrbSize,
                        Orb.MemoryDC.Get(), &Orb.FrameOrigins[frame], 0, &Orb.Blend, ULW_ALPHA);
}

LRESULT CALLBACK OrbWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        // The picture of a layered window comes from UpdateLayeredWindow alone.
        return 0;
    case WM_DISPLAYCHANGE:
        Shell.TaskbarMonitor = MonitorFromWindow(Orb.OrbWindow, MONITOR_DEFAULTTONULL);
        return 0;
    case WM_COMMAND:
        RunMenuCommand(Orb.OrbMenu.Get(), Orb.OrbWindow, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouse(OrbMouse::Move);
        return 0;
    case WM_LBUTTONDOWN:
        OnMouse(OrbMouse::LeftButtonDown);
        return 0;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_RBUTTONUP:
        ShowOrbMenu(Orb.OrbMenu.Get(), Orb.OrbWindow);
        return 0;
    case WM_MOUSELEAVE:
        OnMouse(OrbMouse::Leave);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
