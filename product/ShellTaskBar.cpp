#include "ShellTaskBar.h"

#include <dwmapi.h>

#include "OrbPicture.h"
#include "WinHook.h"

ShellWindows Shell;
bool Hooked = false;

namespace {

// Fixed names, narrow for the "A" calls: the ticks look windows up without converting text.
const char TaskbarClass[] = "Shell_TrayWnd";
const char StartMenuClass[] = "DV2ControlHost";
const char StartMenuName[] = "Start Menu";
const char StartButtonClass[] = "Button";
const char StartButtonName[] = "Start";
const char BandClass[] = "ReBarWindow32";
// Windows 10: the Start button is a taskbar child of a class of its own, and the Start menu a
// window of the immersive shell that stays visible while it is closed.
const char ImmersiveStartButtonClass[] = "Start";
const char ImmersiveMenuClass[] = "Windows.UI.Core.CoreWindow";
const char ImmersiveMenuName[] = "Start";

constexpr UINT_PTR FastTimerId = 999;
constexpr UINT FastInterval = 100;
constexpr UINT_PTR SlowTimerId = 998;
constexpr UINT SlowInterval = 999;

// The orb's corner lies this far right of and above the Start button's.
constexpr LONG OrbOffsetX = 8;
constexpr LONG OrbOffsetY = -7;

constexpr UINT KeepPlaceAndSize = SWP_NOSIZE | SWP_NOMOVE;
// The orb never takes the activation when it is moved or restacked: it has no use for the
// keyboard, and taking it would close the Start menu that it shows open and take the focus
// from the window the user works in whenever the taskbar moves.
constexpr UINT LeaveActivation = SWP_NOACTIVATE;

// The taskbar that was taken over. The shell's windows are looked up again whenever the Start
// menu is gone, so Shell.TaskbarWindow alone cannot tell that the taskbar was replaced.
HWND HookedTaskbar = nullptr;

using GetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// The desktop compositor's library, looked for once.
struct Compositor {
    bool LookedFor = false;
    UniqueModule Library;
    GetWindowAttributeFunction GetWindowAttribute = nullptr;
};
Compositor Dwm;

// From the system folder only, so that no library of that name elsewhere on the search path
// runs in the product. Where there is none, or the system cannot be asked for its own folder
// (Vista and 7 without their loader update), there is no cloaking to read either.
GetWindowAttributeFunction CompositorAttributes()
{
    if (!Dwm.LookedFor) {
        Dwm.LookedFor = true;
        Dwm.Library.Reset(LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (Dwm.Library)
            Dwm.GetWindowAttribute =
                reinterpret_cast<GetWindowAttributeFunction>(reinterpret_cast<void*>(
                    GetProcAddress(Dwm.Library.Get(), "DwmGetWindowAttribute")));
    }
    return Dwm.GetWindowAttribute;
}

// Only among the taskbar's children: with no taskbar, FindWindowExA would search the
// top-level windows instead and could take any "Button" there, the orb's own owner included.
HWND FindTaskbarChild(const char* className)
{
    if (!Shell.TaskbarWindow)
        return nullptr;
    return FindWindowExA(Shell.TaskbarWindow, nullptr, className, nullptr);
}

HWND FindStartMenu()
{
    HWND menu = FindWindowA(StartMenuClass, StartMenuName);
    if (!menu)
        menu = FindWindowA(StartMenuClass, nullptr);
    if (!menu)
        menu = FindWindowA(ImmersiveMenuClass, ImmersiveMenuName);
    return menu;
}

// Vista and 7: a "Button" child of the taskbar, or a top-level "Button" named "Start";
// Windows 10: a child of class "Start". Windows 11's taskbar has no Start button window at all.
HWND FindStartButton()
{
    HWND button = FindTaskbarChild(StartButtonClass);
    if (!button)
        button = FindTaskbarChild(ImmersiveStartButtonClass);
    if (!button)
        button = FindWindowA(StartButtonClass, StartButtonName);
    return button;
}

WindowRole RoleOf(HWND window)
{
    if (window == Shell.StartMenuWindow)
        return StartMenuIsOpen() ? WindowRole::StartMenu : WindowRole::ClosedStartMenu;
    if (window == Shell.TaskbarWindow)
        return WindowRole::Taskbar;
    if (window == Orb.OrbWindow)
        return WindowRole::Orb;
    return WindowRole::Other;
}

void SetOrbLayer(HWND insertAfter)
{
    SetWindowPos(Orb.OrbWindow, insertAfter, 0, 0, 0, 0, KeepPlaceAndSize | LeaveActivation);
}

// Gives the taskbar its own window procedure back.
void UndoSubclassing()
{
    WinHook::StopForwarding();
}

void TakeOverTaskbar()
{
    Hooked = true;
    HookedTaskbar = Shell.TaskbarWindow;
    // The taskbar's own process shows its Start button again however this process ends.
    WinHook::ForwardMessagesOf(Shell.TaskbarWindow, TaskbarCallback);
    WinHook::GiveBackOnEnd(Shell.StartButton);
    ShowWindow(Shell.StartButton, SW_HIDE);
    PositionOrb();
    TopMostIfTaskBarIsVisible();
    // Only now that it has a Start button to cover, and in its place.
    ShowWindow(Orb.OrbWindow, SW_SHOWNA);
}

// Without a taskbar the orb would float over whatever lies where the Start button was.
void LetTaskbarGo()
{
    UndoSubclassing();
    Hooked = false;
    HookedTaskbar = nullptr;
    ShowWindow(Orb.OrbWindow, SW_HIDE);
}

// Ends this process at once, as a log-off would. The process is named by its own pseudo
// handle: looking it up through the orb's window could fail, and the product would then run
// on with the taskbar given back but still counted as taken over.
void TerminateSelf()
{
    TerminateProcess(GetCurrentProcess(), 0);
}

}  // namespace

POINT OrbCorner(const RECT& startButton)
{
    return {startButton.left + OrbOffsetX, startButton.top + OrbOffsetY};
}

bool OrbMustMove(const RECT& orb, POINT corner)
{
    return orb.left != corner.x || orb.top != corner.y;
}

bool TaskbarIsVertical(const RECT& monitor, const RECT& taskbar)
{
    return (taskbar.right == monitor.right && taskbar.left != monitor.left) ||
           (taskbar.left == monitor.left && taskbar.right != monitor.right);
}

BandPlacement PlaceBands(bool vertical, const RECT& bandInTaskbar, int bandLeft)
{
    const LONG width = bandInTaskbar.right - bandInTaskbar.left;
    const LONG height = bandInTaskbar.bottom - bandInTaskbar.top;
    return {!vertical && bandInTaskbar.left != bandLeft, {bandLeft, 0, bandLeft + width, height}};
}

TopmostChoice ChooseTopmost(WindowRole foreground, bool foregroundAboveTaskbar)
{
    if (foreground == WindowRole::StartMenu || !foregroundAboveTaskbar)
        return {OrbLayer::Topmost, false};
    if (foreground == WindowRole::Taskbar || foreground == WindowRole::Orb ||
        foreground == WindowRole::ClosedStartMenu)
        return {OrbLayer::AsItIs, false};
    return {OrbLayer::NotTopmost, true};
}

bool MenuIsOpen(bool visible, Cloaking cloaking)
{
    return visible && cloaking != Cloaking::Cloaked;
}

TaskbarStep NextTaskbarStep(bool hooked, HWND taskbar, bool taskbarExists, HWND hookedTaskbar)
{
    if (!hooked)
        return TaskbarStep::LookForTaskbar;
    if (!taskbar || !taskbarExists || taskbar != hookedTaskbar)
        return TaskbarStep::LetTaskbarGo;
    return TaskbarStep::KeepTaskbar;
}

bool FindShellWindows()
{
    // The empty name, not a null one: the taskbar has no title.
    Shell.TaskbarWindow = FindWindowA(TaskbarClass, "");
    Shell.StartMenuWindow = FindStartMenu();
    Shell.StartButton = FindStartButton();
    Shell.BandWindow = FindTaskbarChild(BandClass);
    Shell.TaskbarMonitor = MonitorFromWindow(Shell.TaskbarWindow, MONITOR_DEFAULTTONULL);
    // A hidden taskbar shows no Start button for the orb to stand in for.
    return Shell.TaskbarWindow && Shell.StartButton && IsWindowVisible(Shell.TaskbarWindow);
}

Cloaking ReadCloaking(HWND window)
{
    const GetWindowAttributeFunction getAttribute = CompositorAttributes();
    DWORD cloaked = 0;
    if (!getAttribute ||
        FAILED(getAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))))
        return Cloaking::Unknown;
    return cloaked ? Cloaking::Cloaked : Cloaking::Uncloaked;
}

bool StartMenuIsOpen()
{
    // The compositor is asked only about a visible menu: a hidden one is closed whatever it says.
    const bool visible = IsWindowVisible(Shell.StartMenuWindow);
    return MenuIsOpen(visible, visible ? ReadCloaking(Shell.StartMenuWindow) : Cloaking::Unknown);
}

void PositionOrb()
{
    RECT button{};
    RECT orb{};
    // Without the button's place there is nowhere to go.
    if (!GetWindowRect(Shell.StartButton, &button) || !GetWindowRect(Orb.OrbWindow, &orb))
        return;
    const POINT corner = OrbCorner(button);
    // Its place only: its layer is the topmost rule's, which may just have put it below a
    // window that covers the taskbar.
    if (OrbMustMove(orb, corner))
        SetWindowPos(Orb.OrbWindow, nullptr, corner.x, corner.y, Orb.OrbSize.cx,
                     Orb.OrbSize.cy, SWP_NOZORDER | LeaveActivation);
}

int ZOrderIndex(HWND window)
{
    int index = 0;
    for (HWND above = GetTopWindow(nullptr); above && above != window;
         above = GetWindow(above, GW_HWNDNEXT))
        ++index;
    return index;
}

bool IsAboveTaskbar(HWND window)
{
    return ZOrderIndex(Shell.TaskbarWindow) > ZOrderIndex(window);
}

void TopMostIfTaskBarIsVisible()
{
    const HWND foreground = GetForegroundWindow();
    const TopmostChoice choice = ChooseTopmost(RoleOf(foreground), IsAboveTaskbar(foreground));
    if (choice.Layer == OrbLayer::Topmost)
        SetOrbLayer(HWND_TOPMOST);
    else if (choice.Layer == OrbLayer::NotTopmost)
        SetOrbLayer(HWND_NOTOPMOST);
    // A window that covers the taskbar thus covers the orb as well. The window's own thread
    // carries this out, and it is not waited for: the taskbar's thread may be waiting on this
    // very call, and a program that has stopped taking messages would hold both up for good.
    if (choice.RaiseForeground)
        SetWindowPos(foreground, HWND_TOP, 0, 0, 0, 0, KeepPlaceAndSize | SWP_ASYNCWINDOWPOS);
}

void ShiftTaskBands()
{
    RECT band{};
    // Unsure of the layout, leave the shell's band area as it is.
    if (!GetWindowRect(Shell.BandWindow, &band))
        return;
    // A child moves in its parent's client coordinates, so its place is compared in them too:
    // on a taskbar that does not begin at the screen's left edge a comparison in screen
    // coordinates would never match, and the band area would be moved on every tick.
    MapWindowPoints(nullptr, Shell.TaskbarWindow, reinterpret_cast<POINT*>(&band), 2);
    // In place already, whatever the taskbar's shape: the tick asks no more than that.
    if (band.left == Orb.BandLeft)
        return;
    RECT taskbar{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetWindowRect(Shell.TaskbarWindow, &taskbar) ||
        !GetMonitorInfoA(Shell.TaskbarMonitor, &monitor))
        return;
    const BandPlacement place =
        PlaceBands(TaskbarIsVertical(monitor.rcMonitor, taskbar), band, Orb.BandLeft);
    if (!place.Move)
        return;
    // Put back where the shell had it however the product ends.
    WinHook::GiveBackOnEnd(Shell.BandWindow);
    MoveWindow(Shell.BandWindow, place.Rect.left, place.Rect.top,
               place.Rect.right - place.Rect.left, place.Rect.bottom - place.Rect.top, TRUE);
}

void CALLBACK FastTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!GetWindow(Shell.StartMenuWindow, GW_HWNDFIRST))
        FindShellWindows();
    if (StartMenuIsOpen()) {
        SetOrbLayer(HWND_TOPMOST);
        if (!Orb.Pressed) {
            Orb.Pressed = true;
            ShowFrame(PressedFrame);
        }
    } else {
        ShiftTaskBands();
        if (Orb.Pressed) {
            Orb.Pressed = false;
            ShowFrame(RestFrame);
        }
    }
    // Without the hook library the taskbar's moves go unheard; the tick looks for them.
    if (Hooked && !WinHook::Loaded())
        PositionOrb();
}

void CALLBACK SlowTick(HWND, UINT, UINT_PTR, DWORD)
{
    const TaskbarStep step = NextTaskbarStep(Hooked, Shell.TaskbarWindow,
                                             IsWindow(Shell.TaskbarWindow), HookedTaskbar);
    if (step == TaskbarStep::LookForTaskbar) {
        if (FindShellWindows())
            TakeOverTaskbar();
    } else if (step == TaskbarStep::LetTaskbarGo) {
        LetTaskbarGo();
    }
}

void __stdcall TaskbarCallback(UINT msg, WPARAM wParam, LPARAM)
{
    // A query to end the session is only a question, which the user may still cancel (and any
    // program may ask): the product ends only when the session does.
    if (msg == WM_ENDSESSION && wParam) {
        EndWithSession();
    } else if (msg == WM_WINDOWPOSCHANGED) {
        TopMostIfTaskBarIsVisible();
        PositionOrb();
    }
}

void OpenStartMenu()
{
    SendMessageA(Shell.TaskbarWindow, WM_SYSCOMMAND, SC_TASKLIST, 0);
}

void NoteDisplayChange()
{
    Shell.TaskbarMonitor = MonitorFromWindow(Orb.OrbWindow, MONITOR_DEFAULTTONULL);
}

void StartTaskbarTracking()
{
    WinHook::Load();
    PositionOrb();
    TopMostIfTaskBarIsVisible();
    SetTimer(Orb.OrbWindow, FastTimerId, FastInterval, FastTick);
    SetTimer(Orb.OrbWindow, SlowTimerId, SlowInterval, SlowTick);
    SlowTick(Orb.OrbWindow, WM_TIMER, SlowTimerId, GetTickCount());
}

void StopTaskbarTracking()
{
    UndoSubclassing();
    ShowWindow(Shell.StartButton, SW_SHOWNORMAL);
}

// The system may end the process at any moment once the session ends: the taskbar is given
// back first, then the process ends at once.
void EndWithSession()
{
    StopTaskbarTracking();
    TerminateSelf();
}
