// A stand-in for the Windows shell, for the taskbar tests: Wine's own taskbar lays itself out
// anew whenever it likes and Wine has no Start menu window.
//   standin_shell serve TASKBAR BUTTON BAND  owns a "Shell_TrayWnd" (name "") at TASKBAR on
//                                       the screen with a "Button" child and a "ReBarWindow32"
//                                       child at BUTTON and BAND in the taskbar, and a hidden
//                                       "DV2ControlHost" named "Start Menu", until asked to
//                                       end; each rectangle as LEFT,TOP,RIGHT,BOTTOM
//   standin_shell menu-only             owns only a visible Start menu window, until asked to
//                                       end
//   standin_shell state                 prints the shell's windows (Wine's own taskbar when
//                                       the stand-in has none) and the orb as key=value
//   standin_shell move RECT             the shell moves its taskbar to RECT on the screen
//   standin_shell menu show|hide        the shell shows or hides its Start menu
//   standin_shell foreground cover|menu|taskbar
//                                       the shell makes that window the foreground window
//                                       (the cover is a topmost window above the taskbar) and
//                                       then tells its taskbar that its place changed, as a
//                                       shell does when a window covers the screen
//   standin_shell end-session           sends WM_QUERYENDSESSION to the taskbar, prints the
//                                       answer
//   standin_shell exit                  asks the shell to end and waits until it has
// The taskbar opens its Start menu on WM_SYSCOMMAND SC_TASKLIST and closes it on the next one,
// and counts both and WM_QUERYENDSESSION. A command exits with 1 when there is no shell or it
// does not answer.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Layout.h"
#include "UniqueHandle.h"

namespace {

const char ControlClass[] = "LumekStandInShell";
const char TaskbarClass[] = "Shell_TrayWnd";
const char BandClass[] = "ReBarWindow32";
const char StartMenuClass[] = "DV2ControlHost";
const char CoverClass[] = "LumekStandInCover";
const DWORD AnswerLimitMs = 10000;

enum ControlMessage : UINT {
    QuerySubclassed = WM_APP + 1,
    QueryTaskListCount,
    QueryEndSessionCount,
    ShowStartMenu,     // wParam: 1 show, 0 hide
    MakeForeground,    // wParam: a Foreground value
    EndShell,
};

enum Foreground : WPARAM { CoverWindow, StartMenuWindow, TaskbarWindow };

struct ShellState {
    UniqueWindow Taskbar;
    UniqueWindow StartMenu;
    UniqueWindow Cover;
    int TaskListCount = 0;
    int EndSessionCount = 0;
};

ShellState Shell;

using UniqueBrush = UniqueHandle<NullIsEmpty<HBRUSH, &DeleteObject>>;

bool ParseRect(const char* text, RECT& rect)
{
    return std::sscanf(text, "%ld,%ld,%ld,%ld", &rect.left, &rect.top, &rect.right,
                       &rect.bottom) == 4;
}

void ToggleStartMenu()
{
    ShowWindow(Shell.StartMenu.Get(), IsWindowVisible(Shell.StartMenu.Get()) ? SW_HIDE : SW_SHOW);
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

HWND CreateAt(DWORD exStyle, const char* className, const char* name, DWORD style,
              const RECT& rect, HWND parent)
{
    return CreateWindowExA(exStyle, className, name, style, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// A topmost window above the taskbar, away from the orb.
HWND ShowCover()
{
    if (!Shell.Cover)
        Shell.Cover.Reset(CreateAt(WS_EX_TOPMOST, CoverClass, "Cover", WS_POPUP | WS_VISIBLE,
                                   {400, 250, 700, 450}, nullptr));
    SetWindowPos(Shell.Cover.Get(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return Shell.Cover.Get();
}

void BringToForeground(WPARAM which)
{
    HWND window = Shell.Taskbar.Get();
    if (which == CoverWindow) {
        window = ShowCover();
    } else if (which == StartMenuWindow) {
        ShowWindow(Shell.StartMenu.Get(), SW_SHOW);
        window = Shell.StartMenu.Get();
    }
    SetForegroundWindow(window);
    TellTaskbarItMoved();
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
        ShowWindow(Shell.StartMenu.Get(), wParam ? SW_SHOW : SW_HIDE);
        return 1;
    case MakeForeground:
        BringToForeground(wParam);
        return 1;
    case EndShell:
        PostQuitMessage(0);
        return 1;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->cbData != sizeof(RECT))
            return 0;
        RECT to;
        std::memcpy(&to, data->lpData, sizeof(to));
        SetWindowPos(Shell.Taskbar.Get(), nullptr, to.left, to.top, to.right - to.left,
                     to.bottom - to.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 1;
    }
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

void CreateTaskbar(const RECT& taskbar, const RECT& button, const RECT& band)
{
    Shell.Taskbar.Reset(CreateAt(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TaskbarClass, "",
                                 WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, taskbar, nullptr));
    CreateAt(0, "Button", "Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, button,
             Shell.Taskbar.Get());
    CreateAt(0, BandClass, "", WS_CHILD | WS_VISIBLE, band, Shell.Taskbar.Get());
}

// Owned by the hidden control window, so that no taskbar lists it as a program.
void CreateStartMenu(bool visible, HWND owner)
{
    Shell.StartMenu.Reset(CreateAt(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, StartMenuClass,
                                   "Start Menu", WS_POPUP | (visible ? WS_VISIBLE : 0),
                                   {200, 150, 500, 450}, owner));
}

int RunMessageLoop()
{
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int Serve(bool taskbar, const RECT& taskbarRect, const RECT& buttonRect, const RECT& bandRect)
{
    const UniqueBrush taskbarBrush(CreateSolidBrush(RGB(30, 40, 60)));
    const UniqueBrush bandBrush(CreateSolidBrush(RGB(70, 90, 120)));
    const UniqueBrush menuBrush(CreateSolidBrush(RGB(220, 220, 230)));
    RegisterClassWith(ControlClass, ControlProc, nullptr);
    RegisterClassWith(TaskbarClass, TaskbarProc, taskbarBrush.Get());
    RegisterClassWith(BandClass, DefWindowProcA, bandBrush.Get());
    RegisterClassWith(StartMenuClass, DefWindowProcA, menuBrush.Get());
    RegisterClassWith(CoverClass, DefWindowProcA, menuBrush.Get());
    const UniqueWindow control(CreateAt(0, ControlClass, "", WS_POPUP, {0, 0, 0, 0}, nullptr));
    if (taskbar)
        CreateTaskbar(taskbarRect, buttonRect, bandRect);
    CreateStartMenu(!taskbar, control.Get());
    const int result = RunMessageLoop();
    // The windows go before the brushes that paint them.
    Shell = ShellState();
    return result;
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
    if (!control || !Ask(control, QuerySubclassed, 0, 0, subclassed) ||
        !Ask(control, QueryTaskListCount, 0, 0, taskList) ||
        !Ask(control, QueryEndSessionCount, 0, 0, endSession)) {
        std::printf("shell=0");
        return;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(control, &process);
    std::printf("shell=1 pid=%lu subclassed=%d tasklist=%d endsession=%d", process,
                static_cast<int>(subclassed), static_cast<int>(taskList),
                static_cast<int>(endSession));
}

// The taskbar found as the product finds it: the stand-in's, or else Wine's own.
void PrintTaskbar()
{
    HWND taskbar = FindWindowA(TaskbarClass, "");
    HWND button = FindWindowExA(taskbar, nullptr, "Button", nullptr);
    std::printf(" taskbar=%s button=%s button_visible=%d band=%s menu_visible=%d",
                RectText(taskbar, nullptr).c_str(), RectText(button, nullptr).c_str(),
                IsWindowVisible(button) ? 1 : 0,
                RectText(FindWindowExA(taskbar, nullptr, BandClass, nullptr), taskbar).c_str(),
                IsWindowVisible(FindWindowA(StartMenuClass, "Start Menu")) ? 1 : 0);
}

void PrintOrb()
{
    HWND orb = FindWindowA(OrbClassName, nullptr);
    std::printf(" orb=%s orb_topmost=%d", RectText(orb, nullptr).c_str(),
                (GetWindowLongA(orb, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0);
}

void PrintForeground()
{
    char className[128] = "none";
    if (HWND foreground = GetForegroundWindow())
        GetClassNameA(foreground, className, sizeof(className));
    std::printf(" foreground=%s", className);
}

int PrintState()
{
    PrintShell();
    PrintTaskbar();
    PrintOrb();
    PrintForeground();
    std::printf("\n");
    return 0;
}

int Tell(UINT msg, WPARAM wParam)
{
    LRESULT answer = 0;
    return Ask(FindControl(), msg, wParam, 0, answer) && answer ? 0 : 1;
}

int Move(const RECT& to)
{
    COPYDATASTRUCT data{0, sizeof(to), const_cast<RECT*>(&to)};
    LRESULT answer = 0;
    return Ask(FindControl(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), answer) && answer
               ? 0
               : 1;
}

int EndSession()
{
    LRESULT answer = 0;
    if (!Ask(FindWindowA(TaskbarClass, ""), WM_QUERYENDSESSION, 0, 0, answer))
        return 1;
    std::printf("answer=%ld\n", static_cast<long>(answer));
    return 0;
}

int Exit()
{
    HWND control = FindControl();
    DWORD process = 0;
    GetWindowThreadProcessId(control, &process);
    const UniqueKernelObject shell(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (!shell || !PostMessageA(control, EndShell, 0, 0))
        return 1;
    return WaitForSingleObject(shell.Get(), AnswerLimitMs) == WAIT_OBJECT_0 ? 0 : 1;
}

int ForegroundCommand(const std::string& which)
{
    if (which == "cover")
        return Tell(MakeForeground, CoverWindow);
    if (which == "menu")
        return Tell(MakeForeground, StartMenuWindow);
    if (which == "taskbar")
        return Tell(MakeForeground, TaskbarWindow);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    const std::string argument = argc > 2 ? argv[2] : "";
    RECT taskbar{};
    RECT button{};
    RECT band{};
    int result = 2;
    if (command == "serve" && argc == 5 && ParseRect(argv[2], taskbar) &&
        ParseRect(argv[3], button) && ParseRect(argv[4], band))
        result = Serve(true, taskbar, button, band);
    else if (command == "menu-only")
        result = Serve(false, taskbar, button, band);
    else if (command == "state")
        result = PrintState();
    else if (command == "move" && argc == 3 && ParseRect(argv[2], taskbar))
        result = Move(taskbar);
    else if (command == "menu" && (argument == "show" || argument == "hide"))
        result = Tell(ShowStartMenu, argument == "show");
    else if (command == "foreground")
        result = ForegroundCommand(argument);
    else if (command == "end-session")
        result = EndSession();
    else if (command == "exit")
        result = Exit();
    std::fflush(stdout);
    return result;
}
