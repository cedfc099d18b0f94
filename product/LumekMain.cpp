#include "LumekMain.h"

#include "Layout.h"
#include "MessageLoop.h"
#include "Options.h"
#include "ShellTaskBar.h"
#include "StartMenuWatch.h"
#include "TaskbarOrbs.h"

namespace {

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

// The first orb window is the primary taskbar's; the taskbar tracking makes the others.
void OnCreate(HWND window)
{
    if (Orb.OrbWindow)
        return;
    Orb.OrbWindow = window;
    Orb.OrbMenu = BuildOrbMenu();
}

void OnDestroy(HWND window)
{
    // A secondary taskbar's orb goes with its taskbar; the product goes with the primary one.
    if (window != Orb.OrbWindow)
        return;
    Orb.OrbMenu.Reset();
    ReleaseOrbImage();
    PostQuitMessage(0);
}

bool& TrackingOf(HWND window)
{
    TaskbarOrb* secondary = SecondaryOrbOf(window);
    return secondary ? secondary->Tracking : Orb.Tracking;
}

// Each orb follows the mouse on its own; only the orb whose Start menu is open shows pressed.
void OnMouse(HWND window, OrbMouse event)
{
    bool& tracking = TrackingOf(window);
    const OrbReaction reaction = ReactToMouse(event, tracking, ShowsPressed(window));
    tracking = reaction.Tracking;
    if (reaction.RequestLeave) {
        TRACKMOUSEEVENT request{sizeof(request), TME_LEAVE, window, 0};
        TrackMouseEvent(&request);
    }
    if (reaction.Frame != KeepFrame)
        ShowOrbFrame(window, reaction.Frame);
    if (reaction.OpenStartMenu)
        OpenStartMenuFrom(window);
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
    case OrbMouse::MenuEnded:
        // After the menu the orb starts over as if the mouse had left, so that it lights up
        // again when the mouse moves over it.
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
    // The shell stops reporting the Start menu to this process before it ends. Not at the end
    // of the session, when the shell may not answer and the process ends at once.
    StopWatchingStartMenu();
}

LRESULT CALLBACK OrbWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(window);
        return 0;
    case WM_DESTROY:
        OnDestroy(window);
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
    case WM_DPICHANGED:
        // The orb follows the taskbar's monitor, not the place Windows suggests for it.
        NoteScalingChange();
        return 0;
    case WM_COMMAND:
        RunMenuCommand(Orb.OrbMenu.Get(), Orb.OrbWindow, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouse(window, OrbMouse::Move);
        return 0;
    case WM_LBUTTONDOWN:
        OnMouse(window, OrbMouse::LeftButtonDown);
        return 0;
    case WM_RBUTTONDOWN:
        return 0;
    case WM_RBUTTONUP:
        ShowOrbMenu(Orb.OrbMenu.Get(), Orb.OrbWindow);
        OnMouse(window, OrbMouse::MenuEnded);
        return 0;
    case WM_MOUSELEAVE:
        OnMouse(window, OrbMouse::Leave);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
