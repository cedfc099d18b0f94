// A stand-in for the Windows shell, for the taskbar tests: Wine's own taskbar lays itself out
// anew whenever it likes and Wine has no Start menu window.
//   standin_shell serve TASKBAR BUTTON BAND [OPTION...]
//                                       owns a topmost "Shell_TrayWnd" (name "") at TASKBAR on
//                                       the screen with a "Button" child and a "ReBarWindow32"
//                                       child at BUTTON and BAND in the taskbar, and a hidden
//                                       "DV2ControlHost" named "Start Menu", until asked to
//                                       end; each rectangle as LEFT,TOP,RIGHT,BOTTOM. Options:
//                                         windows10  shaped as Windows 10's: the Start button
//                                                    is a child of class "Start", followed by
//                                                    a search box ("TrayDummySearchControl")
//                                                    and Task View ("TrayButton") that fill the
//                                                    room up to the band area; the Start menu
//                                                    is a "Windows.UI.Core.CoreWindow" of a
//                                                    second process named
//                                                    StartMenuExperienceHost.exe, titled as on
//                                                    a French Windows, "D\u00e9marrer" (hidden
//                                                    while closed: Wine cannot cloak it), and
//                                                    the shell's own process holds another
//                                                    such window titled "Start"
//                                         windows11  shaped as Windows 11's: the Start button
//                                                    (a "Start" child; BUTTON is not used) is
//                                                    centred with the programs' buttons and
//                                                    moves with them, and a
//                                                    "Windows.UI.Composition.
//                                                    DesktopWindowContentBridge" child over the
//                                                    whole taskbar draws a Start glyph there
//                                                    and the programs' icons; the Start menu
//                                                    as windows10's
//                                         no-start-button
//                                                    no Start button window at all
//                                         plain      the taskbar, the cover and the hung
//                                                    window are not topmost
//                                         secondary=RECT
//                                                    a secondary taskbar at RECT as the
//                                                    secondary command's, on the taskbar's own
//                                                    thread, as Explorer keeps them
//   standin_shell menu-only             owns only a visible Start menu window, until asked to
//                                       end
//   standin_shell menu-host PID         (run by the shell as StartMenuExperienceHost.exe) owns
//                                       the immersive Start menu until asked to end or until
//                                       the process PID has ended
//   standin_shell programs N            the shell shows N programs' buttons on its taskbar
//                                       (3 at first); on Windows 11's shape the Start button
//                                       moves with them
//   standin_shell state                 prints the shell's windows (Wine's own taskbar when
//                                       the stand-in has none), the orb and the z-order as
//                                       key=value
//   standin_shell move RECT             the shell moves its taskbar to RECT on the screen
//   standin_shell menu show|hide        the shell shows or hides its Start menu
//   standin_shell foreground cover|hung|menu|taskbar
//                                       the shell makes that window the foreground window
//                                       (the cover and the hung window lie above the taskbar)
//                                       and then tells its taskbar that its place changed, as
//                                       a shell does when a window covers the screen. The hung
//                                       window's thread then stops taking messages, as a
//                                       program that hangs, until resume
//   standin_shell resume                the hung window's thread takes messages again
//   standin_shell end-session [cancel|end]
//                                       sends WM_QUERYENDSESSION to the taskbar, prints the
//                                       answer; then, as the session is cancelled or ends,
//                                       WM_ENDSESSION with FALSE or TRUE
//   standin_shell start-click           asks the taskbar for its Start menu as its Start button
//                                       does (WM_SYSCOMMAND SC_TASKLIST), prints how long the
//                                       taskbar took to answer as ms=N
//   standin_shell on-top subclass|restore
//                                       another program subclasses the taskbar on top of
//                                       whatever procedure it has now, passing every message
//                                       on, or puts back the procedure it found; state then
//                                       counts those messages as on_top_calls
//   standin_shell exit                  asks the shell to end and waits until it has
//   standin_shell secondary RECT        owns a secondary taskbar ("Shell_SecondaryTrayWnd", as
//                                       a second monitor's) at RECT with a "Start" child at its
//                                       left end, until asked to end; a click on that button
//                                       asks the shell's taskbar for the Start menu, and counts
//   standin_shell secondary-move RECT   moves the secondary taskbar to RECT
//   standin_shell secondary-exit        asks the secondary taskbar to end, as a monitor that is
//                                       unplugged, and waits until its program has ended
// The taskbar opens its Start menu on WM_SYSCOMMAND SC_TASKLIST and closes it on the next one,
// and counts both and WM_QUERYENDSESSION; it counts every placement of its band area after its
// own (state prints band_moves, and the search box's and Task View's rectangles). A command exits with 1 when there is no shell or it
// does not answer within AnswerLimitMs.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Layout.h"
#include "MessageLoop.h"
#include "UniqueHandle.h"

namespace {

const char ControlClass[] = "LumekStandInShell";
const char TaskbarClass[] = "Shell_TrayWnd";
const char BandClass[] = "ReBarWindow32";
const char CoverClass[] = "LumekStandInCover";
const char HungClass[] = "LumekStandInHung";
const char SearchClass[] = "TrayDummySearchControl";
const char TaskViewClass[] = "TrayButton";
const char XamlClass[] = "Windows.UI.Composition.DesktopWindowContentBridge";
const wchar_t ImmersiveMenuClass[] = L"Windows.UI.Core.CoreWindow";
// The Start menu's title on a French Windows; the product may not look for "Start".
const wchar_t TranslatedMenuName[] = L"D\u00e9marrer";
const wchar_t UntranslatedMenuName[] = L"Start";
const wchar_t MenuHostFile[] = L"StartMenuExperienceHost.exe";
const DWORD AnswerLimitMs = 10000;

// The Start button's and the Start menu's classes and names, as each shell has them.
struct StartWindows {
    const char* ButtonClass;  // null: no Start button window
    const char* MenuClass;
    const char* MenuName;     // null: the menu lives in a host process of its own
};
const StartWindows Vista{"Button", "DV2ControlHost", "Start Menu"};
const StartWindows Immersive{"Start", "Windows.UI.Core.CoreWindow", nullptr};
const StartWindows NoStartButton{nullptr, Vista.MenuClass, Vista.MenuName};

// How the shell lays out its taskbar.
enum class Arrangement { AsGiven, Windows10, Windows11 };

// Windows 11's taskbar at 100 %: each button takes a slot, and its Start window is a pixel
// narrower than the button's clickable area.
constexpr int Slot = 44;
constexpr int StartWindowWidth = Slot - 1;
constexpr int FirstPrograms = 3;
// Windows 10's Task View button along the taskbar, lying or standing.
constexpr int TaskViewLength = 48;
constexpr int StandingTaskViewLength = 40;
constexpr int GlyphSize = 20;
constexpr int IconSize = 24;
constexpr COLORREF GlyphColour = RGB(0, 120, 215);
constexpr COLORREF IconColour = RGB(160, 160, 170);

enum ControlMessage : UINT {
    QuerySubclassed = WM_APP + 1,
    QueryTaskListCount,
    QueryEndSessionCount,
    ShowStartMenu,     // wParam: 1 show, 0 hide
    MakeForeground,    // wParam: a Foreground value
    Resume,
    SetPrograms,     // wParam: how many
    QueryBandMoves,
    EndShell,
    SubclassOnTop,  // wParam: 1 subclass the taskbar on top of its procedure, 0 put it back
    QueryOnTopCalls,
};
// Posted to the hung window: its thread stops taking messages.
constexpr UINT StopTakingMessages = WM_APP + 20;

enum Foreground : WPARAM { CoverWindow, HungWindow, StartMenuWindow, TaskbarWindow };

// A window whose thread can stop taking messages. The window belongs to that thread.
struct HangingThread {
    UniqueKernelObject Thread;
    DWORD ThreadId = 0;
    UniqueKernelObject Ready;  // the window exists, or the thread has stopped taking messages
    UniqueKernelObject Wake;
    HWND Window = nullptr;
};

struct ShellState {
    bool Topmost = true;
    Arrangement Layout = Arrangement::AsGiven;
    UniqueWindow Taskbar;
    HWND StartButton = nullptr;
    HWND Band = nullptr;
    HWND Content = nullptr;
    int Programs = FirstPrograms;
    int BandMoves = 0;
    bool CountingBandMoves = false;
    // Windows 10 and 11: the menu lives in the host process; the shell's own window of that
    // class has the untranslated title and is never the menu.
    bool HostedMenu = false;
    UniqueKernelObject MenuHost;
    UniqueWindow UntitledDecoy;
    UniqueWindow StartMenu;
    UniqueWindow Cover;
    HangingThread Hung;
    int TaskListCount = 0;
    int EndSessionCount = 0;
};

ShellState Shell;

bool ParseRect(const char* text, RECT& rect)
{
    return std::sscanf(text, "%ld,%ld,%ld,%ld", &rect.left, &rect.top, &rect.right,
                       &rect.bottom) == 4;
}

HWND CurrentStartMenu()
{
    return Shell.HostedMenu ? FindWindowW(ImmersiveMenuClass, TranslatedMenuName)
                            : Shell.StartMenu.Get();
}

void ToggleStartMenu()
{
    HWND menu = CurrentStartMenu();
    ShowWindow(menu, IsWindowVisible(menu) ? SW_HIDE : SW_SHOW);
}

RECT ClientOf(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// Windows 11's Start button: the first of the slots centred on the taskbar.
RECT Windows11StartSlot()
{
    const RECT taskbar = ClientOf(Shell.Taskbar.Get());
    const LONG left = (taskbar.right - (Shell.Programs + 1) * Slot) / 2;
    return {left, 0, left + Slot, taskbar.bottom};
}

void ShowPrograms(int programs)
{
    Shell.Programs = programs;
    if (Shell.Layout != Arrangement::Windows11)
        return;
    const RECT slot = Windows11StartSlot();
    SetWindowPos(Shell.StartButton, nullptr, slot.left, slot.top, StartWindowWidth,
                 slot.bottom - slot.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(Shell.Content, nullptr, TRUE);
}

// A square of that size centred in the rectangle.
RECT CentredSquare(const RECT& rect, int size)
{
    const LONG left = (rect.left + rect.right - size) / 2;
    const LONG top = (rect.top + rect.bottom - size) / 2;
    return {left, top, left + size, top + size};
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    const UniqueBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

// Windows 11's Start glyph, four panes with a gap between them, centred in the slot.
void DrawStartGlyph(HDC dc, const RECT& slot)
{
    const RECT glyph = CentredSquare(slot, GlyphSize);
    const LONG pane = GlyphSize / 2 - 1;
    for (const LONG top : {glyph.top, glyph.bottom - pane})
        for (const LONG left : {glyph.left, glyph.right - pane})
            Fill(dc, {left, top, left + pane, top + pane}, GlyphColour);
}

// What Windows 11's XAML layer draws: the Start glyph and the programs' icons in their slots.
LRESULT CALLBACK ContentProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProcA(window, msg, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT slot = Windows11StartSlot();
    DrawStartGlyph(dc, slot);
    for (int program = 0; program < Shell.Programs; ++program) {
        OffsetRect(&slot, Slot, 0);
        Fill(dc, CentredSquare(slot, IconSize), IconColour);
    }
    EndPaint(window, &paint);
    return 0;
}

// Counts the placements of the band area that are not the shell's own.
LRESULT CALLBACK BandProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_WINDOWPOSCHANGING && Shell.CountingBandMoves)
        ++Shell.BandMoves;
    return DefWindowProcA(window, msg, wParam, lParam);
}

// Makes the taskbar receive WM_WINDOWPOSCHANGED without moving it.
void TellTaskbarItMoved()
{
    SetWindowPos(Shell.Taskbar.Get(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

LRESULT CALLBACK TaskbarProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_TASKLIST) {
        ++Shell.TaskListCount;
        ToggleStartMenu();
        return 0;
    }
    if (msg == WM_QUERYENDSESSION)
        ++Shell.EndSessionCount;
    return DefWindowProcA(window, msg, wParam, lParam);
}

// Moves the window to the rectangle that a WM_COPYDATA carries; 1 when it did.
LRESULT MoveAsTold(HWND window, LPARAM lParam)
{
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (data->cbData != sizeof(RECT))
        return 0;
    RECT to;
    std::memcpy(&to, data->lpData, sizeof(to));
    SetWindowPos(window, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

HWND CreateAt(DWORD exStyle, const char* className, const char* name, DWORD style,
              const RECT& rect, HWND parent)
{
    return CreateWindowExA(exStyle, className, name, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The taskbar's layer, and that of the windows that cover it.
DWORD LayerStyle()
{
    return Shell.Topmost ? WS_EX_TOPMOST : 0;
}

// Puts a window above the taskbar.
HWND RaiseOverTaskbar(HWND window)
{
    SetWindowPos(window, Shell.Topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return window;
}

// A window above the taskbar, away from the orb.
HWND ShowCover()
{
    if (!Shell.Cover)
        Shell.Cover.Reset(CreateAt(LayerStyle(), CoverClass, "Cover", WS_POPUP | WS_VISIBLE,
                                   {400, 250, 700, 450}, nullptr));
    return RaiseOverTaskbar(Shell.Cover.Get());
}

DWORD WINAPI HangingThreadMain(void*)
{
    HangingThread& hung = Shell.Hung;
    hung.Window = CreateAt(LayerStyle(), HungClass, "Hung", WS_POPUP | WS_VISIBLE,
                           {420, 270, 720, 470}, nullptr);
    SetEvent(hung.Ready.Get());
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == StopTakingMessages) {
            SetEvent(hung.Ready.Get());
            WaitForSingleObject(hung.Wake.Get(), INFINITE);
            continue;
        }
        DispatchMessageA(&message);
    }
    DestroyWindow(hung.Window);
    return 0;
}

HWND ShowHungWindow()
{
    HangingThread& hung = Shell.Hung;
    if (!hung.Thread) {
        hung.Ready.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
        hung.Wake.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
        hung.Thread.Reset(CreateThread(nullptr, 0, HangingThreadMain, nullptr, 0, &hung.ThreadId));
        WaitForSingleObject(hung.Ready.Get(), AnswerLimitMs);
    }
    return RaiseOverTaskbar(hung.Window);
}

// Returns once the thread has stopped, so that whatever comes next finds it hung.
void StopTakingMessagesIn(const HangingThread& hung)
{
    PostMessageA(hung.Window, StopTakingMessages, 0, 0);
    WaitForSingleObject(hung.Ready.Get(), AnswerLimitMs);
}

void EndHangingThread(const HangingThread& hung)
{
    if (!hung.Thread)
        return;
    SetEvent(hung.Wake.Get());
    PostThreadMessageA(hung.ThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(hung.Thread.Get(), AnswerLimitMs);
}

void BringToForeground(WPARAM which)
{
    HWND window = Shell.Taskbar.Get();
    if (which == CoverWindow) {
        window = ShowCover();
    } else if (which == HungWindow) {
        window = ShowHungWindow();
    } else if (which == StartMenuWindow) {
        window = CurrentStartMenu();
        ShowWindow(window, SW_SHOW);
    }
    SetForegroundWindow(window);
    TellTaskbarItMoved();
    if (which == HungWindow)
        StopTakingMessagesIn(Shell.Hung);
}

// Another program's subclass of the taskbar, on top of the product's.
WNDPROC BeneathOnTop;
LONG OnTopCalls;

LRESULT CALLBACK OnTopProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ++OnTopCalls;
    return CallWindowProcA(BeneathOnTop, window, msg, wParam, lParam);
}

LRESULT SubclassTaskbarOnTop(bool subclass)
{
    if (subclass)
        BeneathOnTop = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            Shell.Taskbar.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnTopProc)));
    else
        SetWindowLongPtrA(Shell.Taskbar.Get(), GWLP_WNDPROC,
                          reinterpret_cast<LONG_PTR>(BeneathOnTop));
    return 1;
}

bool TaskbarSubclassed()
{
    return Shell.Taskbar && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(
                                Shell.Taskbar.Get(), GWLP_WNDPROC)) != TaskbarProc;
}

LRESULT CALLBACK ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case QuerySubclassed:
        return TaskbarSubclassed() ? 1 : 0;
    case QueryTaskListCount:
        return Shell.TaskListCount;
    case QueryEndSessionCount:
        return Shell.EndSessionCount;
    case ShowStartMenu:
        ShowWindow(CurrentStartMenu(), wParam ? SW_SHOW : SW_HIDE);
        return 1;
    case SetPrograms:
        ShowPrograms(static_cast<int>(wParam));
        return 1;
    case QueryBandMoves:
        return Shell.BandMoves;
    case MakeForeground:
        BringToForeground(wParam);
        return 1;
    case Resume:
        return Shell.Hung.Thread && SetEvent(Shell.Hung.Wake.Get()) ? 1 : 0;
    case EndShell:
        PostQuitMessage(0);
        return 1;
    case SubclassOnTop:
        return SubclassTaskbarOnTop(wParam != 0);
    case QueryOnTopCalls:
        return OnTopCalls;
    case WM_COPYDATA:
        return MoveAsTold(Shell.Taskbar.Get(), lParam);
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

// A secondary taskbar, as a second monitor shows it, in a program of its own so that a test can
// end it as a monitor unplugged and start another.
const char SecondaryTaskbarClass[] = "Shell_SecondaryTrayWnd";
const char SecondaryButtonClass[] = "Start";
constexpr int SecondaryButtonWidth = 48;
enum SecondaryMessage : UINT { QuerySecondaryClicks = WM_APP + 30, EndSecondary };
LRESULT SecondaryClicks = 0;

LRESULT CALLBACK SecondaryButtonProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Windows opens its one Start menu on this button's monitor; the stand-in's taskbar shows
    // its own.
    if (msg == WM_LBUTTONUP) {
        ++SecondaryClicks;
        PostMessageA(FindWindowA(TaskbarClass, ""), WM_SYSCOMMAND, SC_TASKLIST, 0);
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

LRESULT CALLBACK SecondaryTaskbarProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case QuerySecondaryClicks:
        return SecondaryClicks;
    case EndSecondary:
        PostQuitMessage(0);
        return 1;
    case WM_COPYDATA:
        return MoveAsTold(window, lParam);
    default:
        return DefWindowProcA(window, msg, wParam, lParam);
    }
}

void RegisterClassWith(const char* name, WNDPROC procedure, HBRUSH background)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
}

// The taskbar, laid out as its shell has it, and what the shell is asked to be.
struct ShellShape {
    bool Taskbar = true;
    RECT TaskbarRect{};
    RECT ButtonRect{};
    RECT BandRect{};
    StartWindows Start = Vista;
    Arrangement Layout = Arrangement::AsGiven;
    bool Topmost = true;
    // A secondary taskbar on the taskbar's own thread, as Explorer keeps its taskbars; none
    // where empty.
    RECT SecondaryRect{};
};

constexpr DWORD ChildStyles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// Windows 10's search box and Task View fill the room between the Start button and the band
// area, along the taskbar.
void CreateWindows10Neighbours(const ShellShape& shape)
{
    const RECT& button = shape.ButtonRect;
    const RECT& band = shape.BandRect;
    const RECT taskbar = ClientOf(Shell.Taskbar.Get());
    RECT search{button.right, button.top, band.left - TaskViewLength, button.bottom};
    RECT taskView{search.right, button.top, band.left, button.bottom};
    if (taskbar.bottom > taskbar.right) {
        search = {button.left, button.bottom, button.right, band.top - StandingTaskViewLength};
        taskView = {button.left, search.bottom, button.right, band.top};
    }
    CreateAt(0, SearchClass, "", ChildStyles, search, Shell.Taskbar.Get());
    CreateAt(0, TaskViewClass, "", ChildStyles, taskView, Shell.Taskbar.Get());
}

void CreateTaskbar(const ShellShape& shape)
{
    Shell.Taskbar.Reset(CreateAt(LayerStyle() | WS_EX_TOOLWINDOW, TaskbarClass, "",
                                 WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, shape.TaskbarRect,
                                 nullptr));
    Shell.Layout = shape.Layout;
    if (shape.Start.ButtonClass)
        Shell.StartButton = CreateAt(0, shape.Start.ButtonClass, "Start",
                                     ChildStyles | BS_PUSHBUTTON, shape.ButtonRect,
                                     Shell.Taskbar.Get());
    Shell.Band = CreateAt(0, BandClass, "", ChildStyles, shape.BandRect, Shell.Taskbar.Get());
    if (shape.Layout == Arrangement::Windows10)
        CreateWindows10Neighbours(shape);
    if (shape.Layout == Arrangement::Windows11) {
        // Over the Start button and the band area, as the XAML layer is.
        Shell.Content = CreateAt(0, XamlClass, "", ChildStyles, ClientOf(Shell.Taskbar.Get()),
                                 Shell.Taskbar.Get());
        SetWindowPos(Shell.Content, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ShowPrograms(Shell.Programs);
    }
    Shell.CountingBandMoves = true;
}

// Windows 10 and 11 host the Start menu in a process of their own, which the product may know
// by its name: a copy of this program runs under that name. Returns once the menu is there.
void StartMenuHost()
{
    wchar_t own[MAX_PATH];
    wchar_t temp[MAX_PATH];
    if (!GetModuleFileNameW(nullptr, own, MAX_PATH) || !GetTempPathW(MAX_PATH, temp))
        return;
    const std::wstring folder = std::wstring(temp) + L"LumekStandInHost";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring host = folder + L"\\" + MenuHostFile;
    // A host of an earlier shell may still hold the file, which is this very program.
    CopyFileW(own, host.c_str(), FALSE);
    std::wstring command =
        L"\"" + host + L"\" menu-host " + std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(host.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    CloseHandle(process.hThread);
    Shell.MenuHost.Reset(process.hProcess);
    for (DWORD waited = 0; waited < AnswerLimitMs && !CurrentStartMenu(); waited += 50)
        Sleep(50);
}

void EndMenuHost()
{
    if (!Shell.MenuHost)
        return;
    // Without its menu the host ends by itself once the shell has.
    if (PostMessageW(CurrentStartMenu(), WM_CLOSE, 0, 0))
        WaitForSingleObject(Shell.MenuHost.Get(), AnswerLimitMs);
}

// Owned by the hidden control window, so that no taskbar lists it as a program.
void CreateStartMenu(const StartWindows& start, bool visible, HWND owner)
{
    if (start.MenuName) {
        Shell.StartMenu.Reset(CreateAt(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, start.MenuClass,
                                       start.MenuName, WS_POPUP | (visible ? WS_VISIBLE : 0),
                                       {200, 150, 500, 450}, owner));
        return;
    }
    Shell.HostedMenu = true;
    Shell.UntitledDecoy.Reset(CreateWindowExW(WS_EX_TOOLWINDOW, ImmersiveMenuClass,
                                              UntranslatedMenuName, WS_POPUP, 0, 0, 10, 10, owner,
                                              nullptr, GetModuleHandleW(nullptr), nullptr));
    StartMenuHost();
}

// The host's side: its menu, which ends the host when it goes, and goes when the shell that
// started the host has ended.
UniqueKernelObject HostingShell;

LRESULT CALLBACK HostedMenuProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, msg, wParam, lParam);
}

void CALLBACK WatchHostingShell(HWND menu, UINT, UINT_PTR, DWORD)
{
    if (WaitForSingleObject(HostingShell.Get(), 0) != WAIT_TIMEOUT)
        DestroyWindow(menu);
}

int HostStartMenu(DWORD shellProcess)
{
    const UniqueBrush menuBrush(CreateSolidBrush(RGB(220, 220, 230)));
    // A window of a wide class keeps its title as it is given, whatever the code page.
    WNDCLASSW menuClass{};
    menuClass.lpfnWndProc = HostedMenuProc;
    menuClass.hInstance = GetModuleHandleW(nullptr);
    menuClass.hbrBackground = menuBrush.Get();
    menuClass.lpszClassName = ImmersiveMenuClass;
    RegisterClassW(&menuClass);
    HostingShell.Reset(OpenProcess(SYNCHRONIZE, FALSE, shellProcess));
    if (!HostingShell)
        return 1;
    const HWND menu = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ImmersiveMenuClass,
                                      TranslatedMenuName, WS_POPUP, 200, 150, 300, 300, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
    SetTimer(menu, 1, 250, WatchHostingShell);
    RunMessageLoop();
    return 0;
}

// The secondary taskbar with its Start button, on the calling thread. Its brushes last as long
// as the program, after every window that they paint.
UniqueWindow CreateSecondaryTaskbar(const RECT& rect)
{
    static const UniqueBrush taskbarBrush(CreateSolidBrush(RGB(30, 40, 60)));
    static const UniqueBrush buttonBrush(CreateSolidBrush(RGB(40, 120, 200)));
    RegisterClassWith(SecondaryTaskbarClass, SecondaryTaskbarProc, taskbarBrush.Get());
    RegisterClassWith(SecondaryButtonClass, SecondaryButtonProc, buttonBrush.Get());
    UniqueWindow taskbar(CreateAt(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, SecondaryTaskbarClass, "",
                                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr));
    CreateAt(0, SecondaryButtonClass, "", WS_CHILD | WS_VISIBLE,
             {0, 0, SecondaryButtonWidth, rect.bottom - rect.top}, taskbar.Get());
    return taskbar;
}

int Serve(const ShellShape& shape)
{
    const UniqueBrush taskbarBrush(CreateSolidBrush(RGB(30, 40, 60)));
    const UniqueBrush bandBrush(CreateSolidBrush(RGB(70, 90, 120)));
    const UniqueBrush menuBrush(CreateSolidBrush(RGB(220, 220, 230)));
    const UniqueBrush buttonBrush(CreateSolidBrush(RGB(40, 120, 200)));
    RegisterClassWith(ControlClass, ControlProc, nullptr);
    RegisterClassWith(TaskbarClass, TaskbarProc, taskbarBrush.Get());
    RegisterClassWith(BandClass, BandProc, bandBrush.Get());
    RegisterClassWith(SearchClass, DefWindowProcA, menuBrush.Get());
    RegisterClassWith(TaskViewClass, DefWindowProcA, buttonBrush.Get());
    RegisterClassWith(XamlClass, ContentProc, taskbarBrush.Get());
    // "Button" is the system's own class; one of this program's would stand in its way.
    if (shape.Start.ButtonClass && std::strcmp(shape.Start.ButtonClass, Vista.ButtonClass) != 0)
        RegisterClassWith(shape.Start.ButtonClass, DefWindowProcA, buttonBrush.Get());
    RegisterClassWith(shape.Start.MenuClass, DefWindowProcA, menuBrush.Get());
    RegisterClassWith(CoverClass, DefWindowProcA, menuBrush.Get());
    RegisterClassWith(HungClass, DefWindowProcA, menuBrush.Get());
    Shell.Topmost = shape.Topmost;
    const UniqueWindow control(CreateAt(0, ControlClass, "", WS_POPUP, {0, 0, 0, 0}, nullptr));
    if (shape.Taskbar)
        CreateTaskbar(shape);
    CreateStartMenu(shape.Start, !shape.Taskbar, control.Get());
    const UniqueWindow secondary = IsRectEmpty(&shape.SecondaryRect)
                                       ? UniqueWindow()
                                       : CreateSecondaryTaskbar(shape.SecondaryRect);
    RunMessageLoop();
    EndHangingThread(Shell.Hung);
    EndMenuHost();
    // The windows go before the brushes that paint them.
    Shell = ShellState();
    return 0;
}

const char SecondaryOption[] = "secondary=";

bool ParseShape(int argc, char** argv, ShellShape& shape)
{
    if (argc < 5 || !ParseRect(argv[2], shape.TaskbarRect) ||
        !ParseRect(argv[3], shape.ButtonRect) || !ParseRect(argv[4], shape.BandRect))
        return false;
    for (int i = 5; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "windows10" || option == "windows11") {
            shape.Start = Immersive;
            shape.Layout = option == "windows10" ? Arrangement::Windows10 : Arrangement::Windows11;
        } else if (option == "no-start-button") {
            shape.Start = NoStartButton;
        } else if (option == "plain") {
            shape.Topmost = false;
        } else if (option.rfind(SecondaryOption, 0) == 0) {
            if (!ParseRect(option.c_str() + sizeof SecondaryOption - 1, shape.SecondaryRect))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// The client's side: find the shell and talk to it.

HWND FindControl()
{
    return FindWindowA(ControlClass, nullptr);
}

bool Ask(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& answer)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(control, msg, wParam, lParam, SMTO_NORMAL, AnswerLimitMs, &result))
        return false;
    answer = static_cast<LRESULT>(result);
    return true;
}

std::string RectText(HWND window, HWND relativeTo)
{
    RECT rect{};
    if (!GetWindowRect(window, &rect))
        return "none";
    MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&rect), 2);
    char text[64];
    std::snprintf(text, sizeof(text), "%ld,%ld,%ld,%ld", rect.left, rect.top, rect.right,
                  rect.bottom);
    return text;
}

void PrintShell()
{
    HWND control = FindControl();
    LRESULT subclassed = 0;
    LRESULT taskList = 0;
    LRESULT endSession = 0;
    LRESULT onTopCalls = 0;
    if (!control || !Ask(control, QuerySubclassed, 0, 0, subclassed) ||
        !Ask(control, QueryTaskListCount, 0, 0, taskList) ||
        !Ask(control, QueryEndSessionCount, 0, 0, endSession) ||
        !Ask(control, QueryOnTopCalls, 0, 0, onTopCalls)) {
        std::printf("shell=0");
        return;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(control, &process);
    std::printf("shell=1 pid=%lu subclassed=%d tasklist=%d endsession=%d on_top_calls=%d",
                process, static_cast<int>(subclassed), static_cast<int>(taskList),
                static_cast<int>(endSession), static_cast<int>(onTopCalls));
}

HWND FindStartButton(HWND taskbar)
{
    if (!taskbar)
        return nullptr;
    HWND button = FindWindowExA(taskbar, nullptr, Vista.ButtonClass, nullptr);
    return button ? button : FindWindowExA(taskbar, nullptr, Immersive.ButtonClass, nullptr);
}

HWND FindStartMenu()
{
    HWND menu = FindWindowA(Vista.MenuClass, Vista.MenuName);
    return menu ? menu : FindWindowW(ImmersiveMenuClass, TranslatedMenuName);
}

// The taskbar found as the product finds it: the stand-in's, or else Wine's own.
void PrintTaskbar()
{
    HWND taskbar = FindWindowA(TaskbarClass, "");
    HWND button = FindStartButton(taskbar);
    std::printf(" taskbar=%s button=%s button_visible=%d band=%s menu_visible=%d",
                RectText(taskbar, nullptr).c_str(), RectText(button, nullptr).c_str(),
                IsWindowVisible(button) ? 1 : 0,
                RectText(FindWindowExA(taskbar, nullptr, BandClass, nullptr), taskbar).c_str(),
                IsWindowVisible(FindStartMenu()) ? 1 : 0);
}

// What the product must leave where the shell put it: the band area's placements since the
// shell's own, and Windows 10's search box and Task View.
void PrintLayout()
{
    HWND taskbar = FindWindowA(TaskbarClass, "");
    LRESULT bandMoves = 0;
    if (!Ask(FindControl(), QueryBandMoves, 0, 0, bandMoves))
        bandMoves = -1;
    std::printf(" band_moves=%d search=%s taskview=%s", static_cast<int>(bandMoves),
                RectText(FindWindowExA(taskbar, nullptr, SearchClass, nullptr), taskbar).c_str(),
                RectText(FindWindowExA(taskbar, nullptr, TaskViewClass, nullptr), taskbar).c_str());
}

int CountOrbs()
{
    int count = 0;
    for (HWND orb = FindWindowA(OrbClassName, nullptr); orb;
         orb = FindWindowExA(nullptr, orb, OrbClassName, nullptr))
        ++count;
    return count;
}

void PrintOrb()
{
    HWND orb = FindWindowA(OrbClassName, nullptr);
    std::printf(" orb=%s orb_topmost=%d orb_visible=%d orbs=%d", RectText(orb, nullptr).c_str(),
                (GetWindowLongA(orb, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0,
                IsWindowVisible(orb) ? 1 : 0, CountOrbs());
}

// How many top-level windows lie above this one, as the system keeps them in order; -1 when
// it is not there.
int ZOrderIndex(HWND window)
{
    int above = 0;
    for (HWND top = GetTopWindow(nullptr); top && window; top = GetWindow(top, GW_HWNDNEXT)) {
        if (top == window)
            return above;
        ++above;
    }
    return -1;
}

void PrintZOrder()
{
    const struct {
        const char* key;
        HWND window;
    } windows[] = {
        {"z_orb", FindWindowA(OrbClassName, nullptr)},
        {"z_taskbar", FindWindowA(TaskbarClass, "")},
        {"z_cover", FindWindowA(CoverClass, nullptr)},
        {"z_hung", FindWindowA(HungClass, nullptr)},
    };
    for (const auto& w : windows)
        std::printf(" %s=%d", w.key, ZOrderIndex(w.window));
}

void PrintForeground()
{
    char className[128] = "none";
    if (HWND foreground = GetForegroundWindow())
        GetClassNameA(foreground, className, sizeof(className));
    std::printf(" foreground=%s", className);
}

HWND FindSecondaryTaskbar()
{
    return FindWindowA(SecondaryTaskbarClass, nullptr);
}

// The secondary taskbar, and every visible orb's rectangle (orb_rects, separated by ";").
void PrintSecondary()
{
    const HWND taskbar = FindSecondaryTaskbar();
    const HWND button =
        taskbar ? FindWindowExA(taskbar, nullptr, SecondaryButtonClass, nullptr) : nullptr;
    LRESULT clicks = -1;
    if (taskbar)
        Ask(taskbar, QuerySecondaryClicks, 0, 0, clicks);
    std::string orbs;
    for (HWND orb = FindWindowA(OrbClassName, nullptr); orb;
         orb = FindWindowExA(nullptr, orb, OrbClassName, nullptr))
        if (IsWindowVisible(orb))
            orbs += (orbs.empty() ? "" : ";") + RectText(orb, nullptr);
    std::printf(" secondary=%s secondary_button=%s secondary_button_visible=%d "
                "secondary_clicks=%ld orb_rects=%s",
                RectText(taskbar, nullptr).c_str(), RectText(button, nullptr).c_str(),
                IsWindowVisible(button) ? 1 : 0, static_cast<long>(clicks),
                orbs.empty() ? "none" : orbs.c_str());
}

int PrintState()
{
    PrintShell();
    PrintTaskbar();
    PrintLayout();
    PrintOrb();
    PrintSecondary();
    PrintZOrder();
    PrintForeground();
    std::printf("\n");
    return 0;
}

int Tell(UINT msg, WPARAM wParam)
{
    LRESULT answer = 0;
    return Ask(FindControl(), msg, wParam, 0, answer) && answer ? 0 : 1;
}

// Asks the window that moves the taskbar (the shell's control window, or the secondary
// taskbar itself) to move it.
int Move(HWND mover, const RECT& to)
{
    COPYDATASTRUCT data{0, sizeof(to), const_cast<RECT*>(&to)};
    LRESULT answer = 0;
    return Ask(mover, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), answer) && answer ? 0 : 1;
}

int EndSession(const std::string& outcome)
{
    const HWND taskbar = FindWindowA(TaskbarClass, "");
    LRESULT answer = 0;
    if (!Ask(taskbar, WM_QUERYENDSESSION, 0, 0, answer))
        return 1;
    std::printf("answer=%ld\n", static_cast<long>(answer));
    if (outcome.empty())
        return 0;
    LRESULT ignored = 0;
    return Ask(taskbar, WM_ENDSESSION, outcome == "end", 0, ignored) ? 0 : 1;
}

int StartClick()
{
    const DWORD start = GetTickCount();
    LRESULT ignored = 0;
    if (!Ask(FindWindowA(TaskbarClass, ""), WM_SYSCOMMAND, SC_TASKLIST, 0, ignored))
        return 1;
    std::printf("ms=%lu\n", GetTickCount() - start);
    return 0;
}

// Posts the window the message that ends its program and waits until the program has ended.
int EndProgramOf(HWND window, UINT endMessage)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const UniqueKernelObject program(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (!program || !PostMessageA(window, endMessage, 0, 0))
        return 1;
    return WaitForSingleObject(program.Get(), AnswerLimitMs) == WAIT_OBJECT_0 ? 0 : 1;
}

int ServeSecondary(const RECT& rect)
{
    const UniqueWindow taskbar = CreateSecondaryTaskbar(rect);
    RunMessageLoop();
    return 0;
}

int ForegroundCommand(const std::string& which)
{
    if (which == "cover")
        return Tell(MakeForeground, CoverWindow);
    if (which == "hung")
        return Tell(MakeForeground, HungWindow);
    if (which == "menu")
        return Tell(MakeForeground, StartMenuWindow);
    if (which == "taskbar")
        return Tell(MakeForeground, TaskbarWindow);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every rectangle given and told is in physical pixels, as the shell's are, whatever the
    // system's scaling.
    SetProcessDPIAware();
    const std::string command = argc > 1 ? argv[1] : "";
    const std::string argument = argc > 2 ? argv[2] : "";
    ShellShape shape;
    RECT taskbar{};
    int result = 2;
    if (command == "serve" && ParseShape(argc, argv, shape)) {
        result = Serve(shape);
    } else if (command == "menu-only") {
        shape.Taskbar = false;
        result = Serve(shape);
    }
    else if (command == "state")
        result = PrintState();
    else if (command == "move" && argc == 3 && ParseRect(argv[2], taskbar))
        result = Move(FindControl(), taskbar);
    else if (command == "secondary" && argc == 3 && ParseRect(argv[2], taskbar))
        result = ServeSecondary(taskbar);
    else if (command == "secondary-move" && argc == 3 && ParseRect(argv[2], taskbar))
        result = Move(FindSecondaryTaskbar(), taskbar);
    else if (command == "secondary-exit")
        result = EndProgramOf(FindSecondaryTaskbar(), EndSecondary);
    else if (command == "menu" && (argument == "show" || argument == "hide"))
        result = Tell(ShowStartMenu, argument == "show");
    else if (command == "foreground")
        result = ForegroundCommand(argument);
    else if (command == "resume")
        result = Tell(Resume, 0);
    else if (command == "programs" && argc == 3)
        result = Tell(SetPrograms, std::strtoul(argv[2], nullptr, 10));
    else if (command == "menu-host" && argc == 3)
        result = HostStartMenu(std::strtoul(argv[2], nullptr, 10));
    else if (command == "end-session" && (argument.empty() || argument == "cancel" ||
                                          argument == "end"))
        result = EndSession(argument);
    else if (command == "start-click")
        result = StartClick();
    else if (command == "on-top" && (argument == "subclass" || argument == "restore"))
        result = Tell(SubclassOnTop, argument == "subclass");
    else if (command == "exit")
        result = EndProgramOf(FindControl(), EndShell);
    std::fflush(stdout);
    return result;
}
