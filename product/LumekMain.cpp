#include "LumekMain.h"

#include "Layout.h"
#include "MessageLoop.h"
#include "Options.h"
#include "ShellTaskBar.h"

namespace {

// Hidden at first: the taskbar tracking shows the orb once it has a Start button to cover.
constexpr DWORD OrbStyles = WS_POPUP;
constexpr DWORD OrbExStyles = WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
// The size the orb has until the first layered update gives it the size of a frame.
constexpr int InitialOrbWidth = 640;
constexpr int InitialOrbHeight = 480;

void RegisterOrbClass(HINSTANCE instance)
{
    WNDCLASSA orbClass{};
    orbClass.lpfnWndProc = OrbWndProc;
    orbClass.hInstance = instance;
    orbClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    orbClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    orbClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    orbClass.lpszClassName = OrbClassName;
    RegisterClassA(&orbClass);
}

UniqueWindow CreateHiddenOwner(HINSTANCE instance)
{
    return UniqueWindow(CreateWindowExA(0, OwnerClassName, OwnerWindowName, WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, instance, nullptr));
}

// The orb belongs to the owner, which destroys it at the latest when the owner goes.
void CreateOrb(HINSTANCE instance, HWND owner)
{
    CreateWindowExA(OrbExStyles, OrbClassName, nullptr, OrbStyles, CW_USEDEFAULT,
                    CW_USEDEFAULT, InitialOrbWidth, InitialOrbHeight, owner, nullptr, instance,
                    nullptr);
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
    ReleaseOrbImage();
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
        OpenStartMenu();
}

}  // namespace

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
    PrepareOrbImage();
    StartTaskbarTracking();
    RunMessageLoop();
    StopTaskbarTracking();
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
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam)
            EndWithSession();
        return 0;
    case WM_DISPLAYCHANGE:
        NoteDisplayChange();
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
        // The menu's loop had the mouse and may have ended the orb's leave tracking without a
        // leave: the orb would then stay dark under the mouse. Start over as if it had left.
        OnMouse(OrbMouse::Leave);
        return 0;
    case WM_MOUSELEAVE:
        OnMouse(OrbMouse::Leave);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
