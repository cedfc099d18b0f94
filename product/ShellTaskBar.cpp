#include "ShellTaskBar.h"

#include <dwmapi.h>

#include <algorithm>
#include <cwchar>

#include "OrbPicture.h"
#include "StartMenuWatch.h"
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
// Windows 10 and 11: the Start button is a taskbar child of a class of its own, and the Start
// menu a window of the immersive shell that stays visible while it is closed. Its title is
// translated with the display language, so it is known by its class and its process.
const char ImmersiveStartButtonClass[] = "Start";
const char ImmersiveMenuClass[] = "Windows.UI.Core.CoreWindow";
const wchar_t CurrentMenuHost[] = L"StartMenuExperienceHost.exe";
const wchar_t OlderMenuHost[] = L"ShellExperienceHost.exe";
// Windows 10's search box (or button) and Task View button, which its shell lays out between
// the Start button and the band area, and Windows 11's XAML layer.
const char SearchClass[] = "TrayDummySearchControl";
const char TaskViewClass[] = "TrayButton";
const char XamlContentClass[] = "Windows.UI.Composition.DesktopWindowContentBridge";

constexpr UINT_PTR FastTimerId = 999;
constexpr UINT FastInterval = 100;
constexpr UINT_PTR SlowTimerId = 998;
constexpr UINT SlowInterval = 999;

// The orb's corner lies this far right of and above the Start button's.
constexpr LONG OrbOffsetX = 8;
constexpr LONG OrbOffsetY = -7;
// How far the ball may reach past the Start button's clickable area on either side before it is
// drawn smaller, at 100 % scaling.
constexpr LONG BallOverhang = 3;
constexpr int StandardDpi = 96;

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

HWND FindTaskbarChildShown(const char* className)
{
    HWND child = FindTaskbarChild(className);
    return IsWindowVisible(child) ? child : nullptr;
}

// The host that a window's process is, by the path of its image; None when it cannot be read.
MenuHost MenuHostOfWindow(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const UniqueKernelObject handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    if (!handle || !QueryFullProcessImageNameW(handle.Get(), 0, path, &length))
        return MenuHost::None;
    return MenuHostOf(path);
}

// The immersive Start menu of Windows 10 and 11, whatever its title: the current host's window
// first, else the older host's.
HWND FindImmersiveStartMenu()
{
    HWND older = nullptr;
    for (HWND window = FindWindowExA(nullptr, nullptr, ImmersiveMenuClass, nullptr); window;
         window = FindWindowExA(nullptr, window, ImmersiveMenuClass, nullptr)) {
        const MenuHost host = MenuHostOfWindow(window);
        if (host == MenuHost::Current)
            return window;
        if (host == MenuHost::Older && !older)
            older = window;
    }
    return older;
}

HWND FindStartMenu()
{
    HWND menu = FindWindowA(StartMenuClass, StartMenuName);
    if (!menu)
        menu = FindWindowA(StartMenuClass, nullptr);
    if (!menu)
        menu = FindImmersiveStartMenu();
    return menu;
}

// Vista and 7: a "Button" child of the taskbar, or a top-level "Button" named "Start";
// Windows 10 and 11: a child of class "Start" (on 11 the XAML layer draws the button where
// that window lies).
HWND FindStartButton()
{
    HWND button = FindTaskbarChild(StartButtonClass);
    if (!button)
        button = FindTaskbarChild(ImmersiveStartButtonClass);
    if (!button)
        button = FindWindowA(StartButtonClass, StartButtonName);
    return button;
}

// One pixel at the scaling in force.
int OnePixel()
{
    const UniqueScreenDC screen(GetDC(nullptr));
    return std::max(1, MulDiv(1, GetDeviceCaps(screen.Get(), LOGPIXELSX), StandardDpi));
}

// Where the orb's corner goes for this Start button: on Vista and 7 as it is, standing out above
// the taskbar; on Windows 10 and 11 with its ball on the button, drawn smaller where the ball
// would not fit. False when the taskbar's place cannot be read.
bool FitOrbTo(const RECT& button, POINT& corner)
{
    if (Shell.Shape == TaskbarShape::Classic) {
        FitOrb({});
        corner = OrbCorner(button);
        return true;
    }
    RECT taskbar{};
    if (!GetWindowRect(Shell.TaskbarWindow, &taskbar))
        return false;
    FitOrb(BallRoom(button, taskbar, OnePixel()));
    corner = CentredOrbCorner(button, taskbar, Orb.Ball);
    return true;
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

TaskbarShape ShapeOf(const TaskbarContents& contents)
{
    if (contents.XamlContent)
        return TaskbarShape::Xaml;
    if (contents.ClassicStartButton && !contents.ButtonsBeside)
        return TaskbarShape::Classic;
    return TaskbarShape::Immersive;
}

SIZE BallRoom(const RECT& button, const RECT& taskbar, int onePixel)
{
    const LONG overhang = 2 * BallOverhang * onePixel;
    const LONG width = taskbar.right - taskbar.left;
    const LONG height = taskbar.bottom - taskbar.top;
    // A taskbar is thinner across than along.
    if (height > width)
        return {width, button.bottom - button.top + onePixel + overhang};
    return {button.right - button.left + onePixel + overhang, height};
}

namespace {

// Where something of this extent begins when it is centred on the span.
LONG CentredStart(LONG spanStart, LONG spanEnd, LONG extent)
{
    return spanStart + (spanEnd - spanStart - extent) / 2;
}

// The start moved inside the limits, where the extent fits between them.
LONG KeptInside(LONG start, LONG extent, LONG limitStart, LONG limitEnd)
{
    if (extent > limitEnd - limitStart)
        return start;
    return std::max(limitStart, std::min(start, limitEnd - extent));
}

}  // namespace

POINT CentredOrbCorner(const RECT& button, const RECT& taskbar, const RECT& ball)
{
    const LONG width = ball.right - ball.left;
    const LONG height = ball.bottom - ball.top;
    POINT at{CentredStart(button.left, button.right, width),
             CentredStart(button.top, button.bottom, height)};
    if (taskbar.bottom - taskbar.top > taskbar.right - taskbar.left)
        at.x = KeptInside(at.x, width, taskbar.left, taskbar.right);
    else
        at.y = KeptInside(at.y, height, taskbar.top, taskbar.bottom);
    return {at.x - ball.left, at.y - ball.top};
}

MenuHost MenuHostOf(const wchar_t* imagePath)
{
    const wchar_t* slash = std::wcsrchr(imagePath, L'\\');
    const wchar_t* name = slash ? slash + 1 : imagePath;
    if (_wcsicmp(name, CurrentMenuHost) == 0)
        return MenuHost::Current;
    if (_wcsicmp(name, OlderMenuHost) == 0)
        return MenuHost::Older;
    return MenuHost::None;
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
    Shell.Shape = ShapeOf(ReadTaskbarContents());
    // A hidden taskbar shows no Start button for the orb to stand in for.
    return Shell.TaskbarWindow && Shell.StartButton && IsWindowVisible(Shell.TaskbarWindow);
}

TaskbarContents ReadTaskbarContents()
{
    char buttonClass[sizeof(StartButtonClass) + 1] = "";
    GetClassNameA(Shell.StartButton, buttonClass, sizeof(buttonClass));
    return {lstrcmpiA(buttonClass, StartButtonClass) == 0,
            FindTaskbarChildShown(SearchClass) || FindTaskbarChildShown(TaskViewClass),
            FindTaskbarChild(XamlContentClass) != nullptr};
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
    const LauncherState reported = WatchedStartMenu();
    if (reported != LauncherState::Unknown)
        return reported == LauncherState::Open;
    // The compositor is asked only about a visible menu: a hidden one is closed whatever it says.
    const bool visible = IsWindowVisible(Shell.StartMenuWindow);
    return MenuIsOpen(visible, visible ? ReadCloaking(Shell.StartMenuWindow) : Cloaking::Unknown);
}

void PositionOrb()
{
    RECT button{};
    RECT orb{};
    POINT corner{};
    // Without the button's place there is nowhere to go.
    if (!GetWindowRect(Shell.StartButton, &button) || !GetWindowRect(Orb.OrbWindow, &orb) ||
        !FitOrbTo(button, corner))
        return;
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
    // Where the Start button has neighbours of its own (Windows 10's search box and Task View),
    // or the buttons are drawn by a XAML layer (Windows 11), the shell lays the taskbar out
    // itself and would only lay it out again: the orb fits on the button there.
    if (Shell.Shape != TaskbarShape::Classic)
        return;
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

bool FollowStartMenu()
{
    if (StartMenuIsOpen()) {
        SetOrbLayer(HWND_TOPMOST);
        if (!Orb.Pressed) {
            Orb.Pressed = true;
            ShowFrame(PressedFrame);
        }
        return true;
    }
    if (Orb.Pressed) {
        Orb.Pressed = false;
        ShowFrame(RestFrame);
    }
    return false;
}

void CALLBACK FastTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!GetWindow(Shell.StartMenuWindow, GW_HWNDFIRST))
        FindShellWindows();
    if (!FollowStartMenu())
        ShiftTaskBands();
    // Without the hook library the taskbar's moves go unheard, and Windows 11's Start button
    // moves with the programs' buttons while the taskbar stays where it is: the tick looks.
    if (Hooked && (Shell.Shape == TaskbarShape::Xaml || !WinHook::Loaded()))
        PositionOrb();
}

void CALLBACK SlowTick(HWND, UINT, UINT_PTR, DWORD)
{
    const TaskbarStep step = NextTaskbarStep(Hooked, Shell.TaskbarWindow,
                                             IsWindow(Shell.TaskbarWindow), HookedTaskbar);
    if (step == TaskbarStep::LookForTaskbar) {
        if (FindShellWindows()) {
            TakeOverTaskbar();
            // The shell reports each opening and closing of its Start menu where it can.
            WatchSystemStartMenu([] { FollowStartMenu(); });
        }
    } else if (step == TaskbarStep::LetTaskbarGo) {
        // The report came from the shell that went.
        StopWatchingStartMenu();
        LetTaskbarGo();
    } else {
        // The user may show or hide the search box and Task View at any time.
        Shell.Shape = ShapeOf(ReadTaskbarContents());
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
    // The click gave this process the right to bring a window to the front; the shell needs it
    // for its Start menu, which on Windows 10 and 11 another process of its own shows.
    DWORD shell = 0;
    if (GetWindowThreadProcessId(Shell.TaskbarWindow, &shell))
        AllowSetForegroundWindow(shell);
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
