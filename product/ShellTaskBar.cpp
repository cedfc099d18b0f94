#include "ShellTaskBar.h"

#include <dwmapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

#include "DisplayScale.h"
#include "Layout.h"
#include "OrbPicture.h"
#include "StartMenuWatch.h"
#include "SystemFunction.h"
#include "TaskbarOrbs.h"
#include "WinHook.h"

ShellWindows Shell;
HWND HookedTaskbar = nullptr;

namespace {

// Fixed names, narrow for the "A" calls: the ticks look windows up without converting text.
const char TaskbarClass[] = "Shell_TrayWnd";
const char StartMenuClass[] = "DV2ControlHost";
const char StartMenuName[] = "Start Menu";
const char StartButtonClass[] = "Button";
const char StartButtonName[] = "Start";
const char BandClass[] = "ReBarWindow32";
// The taskbar of each monitor but the primary one, Windows 8 and later.
const char SecondaryTaskbarClass[] = "Shell_SecondaryTrayWnd";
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

constexpr UINT KeepPlaceAndSize = SWP_NOSIZE | SWP_NOMOVE;
// The orb never takes the activation when it is moved or restacked: it has no use for the
// keyboard, and taking it would close the Start menu that it shows open and take the focus
// from the window the user works in whenever the taskbar moves.
constexpr UINT LeaveActivation = SWP_NOACTIVATE;

using GetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);

// The desktop compositor's; where there is none, there is no cloaking to read either.
SystemFunction CompositorAttributes;

// The scaling of the taskbar's monitor, asked for only when the taskbar has changed monitors.
ScaleCache TaskbarScale;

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

// The orb whose Start menu is open or was asked for last; null for the primary one.
HWND MenuOrb = nullptr;

// The scaling of the monitor that holds the taskbar, from the cache unless the taskbar has
// moved to another monitor.
UINT TaskbarDpi()
{
    FollowMonitor(TaskbarScale, MonitorFromWindow(Shell.TaskbarWindow, MONITOR_DEFAULTTONEAREST),
                  MonitorDpi);
    return TaskbarScale.Dpi;
}

// The room an orb's ball has on a Start button of the taskbar at that scaling: on Vista and 7
// none, the frames standing out above the taskbar as they are; on Windows 10 and 11 the
// button's, where the ball is drawn smaller when it would not fit.
SIZE BallRoomIn(const RECT& button, const RECT& taskbar, UINT dpi)
{
    return Shell.Shape == TaskbarShape::Classic ? SIZE{}
                                                : BallRoom(button, taskbar, PixelsAt(1, dpi));
}

// Where the corner of an orb whose ball is drawn so goes for the Start button: standing out
// above the taskbar on Vista and 7, the ball centred on the button on Windows 10 and 11.
POINT OrbCornerOn(const RECT& button, const RECT& taskbar, UINT dpi, const RECT& ball)
{
    return Shell.Shape == TaskbarShape::Classic ? OrbCorner(button, dpi)
                                                : CentredOrbCorner(button, taskbar, ball);
}

// Fits the primary orb to this Start button at the scaling of the taskbar's monitor; false when
// the taskbar's place cannot be read.
bool FitOrbTo(const RECT& button, POINT& corner)
{
    const UINT dpi = TaskbarDpi();
    RECT taskbar{};
    // Vista and 7's orb needs only the button's place.
    if (Shell.Shape != TaskbarShape::Classic && !GetWindowRect(Shell.TaskbarWindow, &taskbar))
        return false;
    FitOrb(BallRoomIn(button, taskbar, dpi), dpi);
    corner = OrbCornerOn(button, taskbar, dpi, Orb.Ball);
    return true;
}

WindowRole RoleOf(HWND window)
{
    if (window == Shell.StartMenuWindow)
        return StartMenuIsOpen() ? WindowRole::StartMenu : WindowRole::ClosedStartMenu;
    if (window == Shell.TaskbarWindow)
        return WindowRole::Taskbar;
    if (window == Orb.OrbWindow || SecondaryOrbOf(window))
        return WindowRole::Orb;
    return WindowRole::Other;
}

// Every orb, the secondary taskbars' too, keeps the layer the topmost rule gives.
void SetOrbLayer(HWND insertAfter)
{
    SetWindowPos(Orb.OrbWindow, insertAfter, 0, 0, 0, 0, KeepPlaceAndSize | LeaveActivation);
    for (const TaskbarOrb& orb : SecondaryOrbs)
        SetWindowPos(orb.OrbWindow.Get(), insertAfter, 0, 0, 0, 0,
                     KeepPlaceAndSize | LeaveActivation);
}

// Gives the taskbar its own window procedure back.
void UndoSubclassing()
{
    WinHook::StopForwarding();
}

void TakeOverTaskbar()
{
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
    HookedTaskbar = nullptr;
    ShowWindow(Orb.OrbWindow, SW_HIDE);
}

// A secondary taskbar's Start button: "Start" on Windows 10 and 11, else a "Button".
HWND SecondaryStartButton(HWND taskbar)
{
    const HWND button = FindWindowExA(taskbar, nullptr, ImmersiveStartButtonClass, nullptr);
    return button ? button : FindWindowExA(taskbar, nullptr, StartButtonClass, nullptr);
}

std::vector<FoundTaskbar> FindSecondaryTaskbars()
{
    std::vector<FoundTaskbar> found;
    for (HWND taskbar = FindWindowExA(nullptr, nullptr, SecondaryTaskbarClass, nullptr); taskbar;
         taskbar = FindWindowExA(nullptr, taskbar, SecondaryTaskbarClass, nullptr)) {
        const HWND button = SecondaryStartButton(taskbar);
        if (button && IsWindowVisible(taskbar))
            found.push_back({taskbar, button});
    }
    return found;
}

void ShowSecondaryFrame(TaskbarOrb& orb, OrbFrame frame)
{
    orb.ShownFrame = frame;
    ShowFrameIn(orb.OrbWindow.Get(), orb.Drawing, frame);
}

// Moves an orb window, now at that place, to the corner when it is not there already, at the
// size it is drawn. Its place only: its layer is the topmost rule's, which may just have put it
// below a window that covers the taskbar.
void MoveOrbTo(HWND orbWindow, const RECT& now, POINT corner, SIZE size)
{
    if (OrbMustMove(now, corner))
        SetWindowPos(orbWindow, nullptr, corner.x, corner.y, size.cx, size.cy,
                     SWP_NOZORDER | LeaveActivation);
}

// Fits a secondary taskbar's orb to its Start button as the primary's is to the primary's, at
// the scaling of its own taskbar's monitor, and shows the frame that showed when it fitted it
// anew; false when a place cannot be read.
bool FitSecondaryOrb(TaskbarOrb& orb, POINT& corner)
{
    RECT button{};
    RECT taskbar{};
    if (!GetWindowRect(orb.StartButton, &button) || !GetWindowRect(orb.Taskbar, &taskbar))
        return false;
    // The tick asks for the monitor only when the taskbar has moved or its scaling was forgotten.
    if (!orb.Scale.Monitor || !EqualRect(&taskbar, &orb.TaskbarPlace)) {
        orb.TaskbarPlace = taskbar;
        FollowMonitor(orb.Scale, MonitorFromRect(&taskbar, MONITOR_DEFAULTTONEAREST), MonitorDpi);
    }
    const UINT dpi = orb.Scale.Dpi;
    if (FitDrawing(orb.Drawing, BallRoomIn(button, taskbar, dpi), dpi))
        ShowSecondaryFrame(orb, orb.ShownFrame);
    corner = OrbCornerOn(button, taskbar, dpi, orb.Drawing.Ball);
    return true;
}

// The 100 ms tick's look at a secondary taskbar: the orb goes where its Start button is.
void FollowSecondaryTaskbar(TaskbarOrb& orb)
{
    RECT now{};
    POINT corner{};
    if (!FitSecondaryOrb(orb, corner) || !GetWindowRect(orb.OrbWindow.Get(), &now))
        return;
    MoveOrbTo(orb.OrbWindow.Get(), now, corner, orb.Drawing.OrbSize);
}

void TakeOverSecondaryTaskbar(const FoundTaskbar& found)
{
    TaskbarOrb orb;
    orb.Taskbar = found.Taskbar;
    orb.StartButton = found.StartButton;
    orb.OrbWindow.Reset(CreateWindowExA(OrbExStyles, OrbClassName, nullptr, OrbStyles, 0, 0, 0, 0,
                                        GetWindow(Orb.OrbWindow, GW_OWNER), nullptr,
                                        GetModuleHandleA(nullptr), nullptr));
    if (!orb.OrbWindow)
        return;
    // The shell's side of the hook library shows it again however this process ends, where the
    // taskbar that it subclasses shares a thread with this one (Explorer's taskbars do).
    WinHook::GiveBackOnEnd(found.StartButton);
    ShowWindow(found.StartButton, SW_HIDE);
    SecondaryOrbs.push_back(std::move(orb));
    TaskbarOrb& added = SecondaryOrbs.back();
    // Drawn, shown at rest and put in its place.
    FollowSecondaryTaskbar(added);
    ShowWindow(added.OrbWindow.Get(), SW_SHOWNA);
}

// The orb goes with its record; a Start button that is still there shows again. Not waited
// for: at the end of the session this runs while the shell's thread waits on the product.
void LetSecondaryTaskbarGo(size_t index)
{
    const auto orb = SecondaryOrbs.begin() + static_cast<ptrdiff_t>(index);
    if (orb->OrbWindow.Get() == MenuOrb)
        MenuOrb = nullptr;
    if (IsWindow(orb->StartButton))
        ShowWindowAsync(orb->StartButton, SW_SHOWNA);
    SecondaryOrbs.erase(orb);
}

// Ends this process at once, as a log-off would. The process is named by its own pseudo
// handle: looking it up through the orb's window could fail, and the product would then run
// on with the taskbar given back but still counted as taken over.
void TerminateSelf()
{
    TerminateProcess(GetCurrentProcess(), 0);
}

}  // namespace

POINT OrbCorner(const RECT& startButton, UINT dpi)
{
    return {startButton.left + PixelsAt(OrbOffsetX, dpi),
            startButton.top + PixelsAt(OrbOffsetY, dpi)};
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
    const auto getAttribute = SystemFunctionAs<GetWindowAttributeFunction>(
        CompositorAttributes, L"dwmapi.dll", "DwmGetWindowAttribute");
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
    MoveOrbTo(Orb.OrbWindow, orb, corner, Orb.OrbSize);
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
            ShowOrbFrame(MenuOrb ? MenuOrb : Orb.OrbWindow, PressedFrame);
        }
        return true;
    }
    if (Orb.Pressed) {
        Orb.Pressed = false;
        ShowOrbFrame(MenuOrb ? MenuOrb : Orb.OrbWindow, RestFrame);
        // The Start button or the keyboard may open the menu next: the primary orb's then.
        MenuOrb = nullptr;
    }
    return false;
}

bool ShowsPressed(HWND orbWindow)
{
    return Orb.Pressed && orbWindow == (MenuOrb ? MenuOrb : Orb.OrbWindow);
}

void ShowOrbFrame(HWND orbWindow, OrbFrame frame)
{
    TaskbarOrb* secondary = SecondaryOrbOf(orbWindow);
    if (secondary)
        ShowSecondaryFrame(*secondary, frame);
    else
        ShowFrame(frame);
}

void FollowSecondaryTaskbars()
{
    const TaskbarChange change = CompareTaskbars(SecondaryOrbs, FindSecondaryTaskbars());
    for (const size_t gone : change.Gone)
        LetSecondaryTaskbarGo(gone);
    for (const FoundTaskbar& found : change.New)
        TakeOverSecondaryTaskbar(found);
}

void LetSecondaryTaskbarsGo()
{
    while (!SecondaryOrbs.empty())
        LetSecondaryTaskbarGo(SecondaryOrbs.size() - 1);
}

void CALLBACK FastTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!GetWindow(Shell.StartMenuWindow, GW_HWNDFIRST))
        FindShellWindows();
    if (!FollowStartMenu())
        ShiftTaskBands();
    // No hook hears the secondary taskbars: the tick looks.
    for (TaskbarOrb& orb : SecondaryOrbs)
        FollowSecondaryTaskbar(orb);
    // Without the hook library the taskbar's moves go unheard, and Windows 11's Start button
    // moves with the programs' buttons while the taskbar stays where it is: the tick looks.
    if (HookedTaskbar && (Shell.Shape == TaskbarShape::Xaml || !WinHook::Loaded()))
        PositionOrb();
}

void CALLBACK SlowTick(HWND, UINT, UINT_PTR, DWORD)
{
    const TaskbarStep step = NextTaskbarStep(HookedTaskbar != nullptr, Shell.TaskbarWindow,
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
    FollowSecondaryTaskbars();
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

void OpenStartMenuFrom(HWND orbWindow)
{
    const TaskbarOrb* secondary = SecondaryOrbOf(orbWindow);
    if (!secondary) {
        MenuOrb = nullptr;
        OpenStartMenu();
        return;
    }
    MenuOrb = orbWindow;
    DWORD shell = 0;
    if (GetWindowThreadProcessId(secondary->Taskbar, &shell))
        AllowSetForegroundWindow(shell);
    // Posted, not sent: the shell's thread is not waited for. The click lands in the middle
    // of the hidden button, in its own coordinates.
    RECT button{};
    GetClientRect(secondary->StartButton, &button);
    const LPARAM middle = MAKELPARAM(button.right / 2, button.bottom / 2);
    PostMessageA(secondary->StartButton, WM_LBUTTONDOWN, MK_LBUTTON, middle);
    PostMessageA(secondary->StartButton, WM_LBUTTONUP, 0, middle);
}

void NoteDisplayChange()
{
    Shell.TaskbarMonitor = MonitorFromWindow(Orb.OrbWindow, MONITOR_DEFAULTTONULL);
    NoteScalingChange();
}

void NoteScalingChange()
{
    ForgetMonitor(TaskbarScale);
    for (TaskbarOrb& orb : SecondaryOrbs)
        ForgetMonitor(orb.Scale);
    if (HookedTaskbar)
        PositionOrb();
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
    LetSecondaryTaskbarsGo();
}

// The system may end the process at any moment once the session ends: the taskbar is given
// back first, then the process ends at once.
void EndWithSession()
{
    StopTaskbarTracking();
    TerminateSelf();
}
