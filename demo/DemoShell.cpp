// The desktop that scripts/demo installs Lumek on: a shell shaped and coloured as Windows 7's,
// drawn with plain GDI. It runs until its process is ended.
//   - a wallpaper, and a glass taskbar 40 pixels high ("Shell_TrayWnd", named "") across the
//     bottom of the screen, with a clock, a Start "Button" and a band area ("ReBarWindow32")
//     that shows a few programs' buttons
//   - a Start menu ("DV2ControlHost" named "Start Menu") beside the taskbar; the taskbar opens
//     it on WM_SYSCOMMAND SC_TASKLIST (which the Start button, or an orb in its place, sends)
//     and closes it on the next one, and a click in the menu closes it
//   - the taskbar's free part dragged into the other half of the screen docks the taskbar at
//     that edge, as Windows lets its user do
#include <windows.h>
#include <windowsx.h>

#include "MessageLoop.h"
#include "UniqueHandle.h"

namespace {

const wchar_t TaskbarClass[] = L"Shell_TrayWnd";
const wchar_t BandClass[] = L"ReBarWindow32";
const wchar_t StartMenuClass[] = L"DV2ControlHost";
const wchar_t StartMenuName[] = L"Start Menu";
const wchar_t WallpaperClass[] = L"LumekDemoWallpaper";

constexpr int TaskbarHeight = 40;
constexpr int ButtonWidth = 60;
// The Start button stands out of the taskbar by this much towards the middle of the screen,
// as Windows 7's orb does: the orb, taller than the taskbar and centred on the button, then
// stays whole on the screen at either edge.
constexpr int ButtonRise = 4;
constexpr RECT BandRect{ButtonWidth, 0, 600, TaskbarHeight};
constexpr int ClockWidth = 80;
// The clock stands still, so that the pictures of a demo run are the same from run to run.
const wchar_t ClockText[] = L"10:30";
constexpr SIZE MenuSize{400, 480};

// A vertical fill from one colour to another.
struct Shade {
    COLORREF Top;
    COLORREF Bottom;
};
constexpr Shade Sky{RGB(30, 110, 180), RGB(8, 40, 90)};
constexpr Shade Glass{RGB(64, 88, 122), RGB(20, 32, 54)};
constexpr Shade LitGlass{RGB(110, 140, 180), RGB(45, 70, 110)};
constexpr Shade MenuGlass{RGB(72, 108, 152), RGB(28, 50, 84)};
constexpr COLORREF Rim = RGB(12, 20, 36);
constexpr COLORREF Highlight = RGB(130, 160, 200);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Ink = RGB(20, 20, 30);
constexpr COLORREF Hint = RGB(120, 120, 130);

enum class Edge { Top, Bottom };

struct Desktop {
    UniqueWindow Wallpaper;
    UniqueWindow Taskbar;
    HWND StartButton = nullptr;
    UniqueWindow StartMenu;
    Edge Dock = Edge::Bottom;
};
Desktop Shell;

// The system's icons that the entries show, by their numbers (0: none).
constexpr WORD NoIcon = 0;
constexpr WORD ProgramIcon = 32512;  // IDI_APPLICATION
constexpr WORD InfoIcon = 32516;     // IDI_INFORMATION
constexpr WORD ArrowCursor = 32512;  // IDC_ARROW

// One entry of a list drawn in a column: its text and its icon.
struct Entry {
    const wchar_t* Text;
    WORD Icon;
};
constexpr Entry Programs[] = {{L"Getting Started", InfoIcon}, {L"Calculator", ProgramIcon},
                              {L"Notepad", ProgramIcon}, {L"Paint", ProgramIcon},
                              {L"Command Prompt", ProgramIcon}, {L"Lumek", ProgramIcon}};
constexpr Entry Places[] = {{L"Demo", NoIcon},          {L"Documents", NoIcon},
                            {L"Pictures", NoIcon},      {L"Music", NoIcon},
                            {L"Computer", NoIcon},      {L"Control Panel", NoIcon},
                            {L"Devices and Printers", NoIcon}, {L"Help and Support", NoIcon}};
constexpr Entry Tasks[] = {{L"Libraries", ProgramIcon}, {L"Internet", InfoIcon},
                           {L"Notepad", ProgramIcon}};
constexpr int TaskWidth = 160;
constexpr int RowHeight = 34;
constexpr int IconSize = 24;

SIZE ScreenSize()
{
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT TaskbarRect(Edge edge)
{
    const SIZE screen = ScreenSize();
    const LONG top = edge == Edge::Bottom ? screen.cy - TaskbarHeight : 0;
    return {0, top, screen.cx, top + TaskbarHeight};
}

RECT StartButtonRect(Edge edge)
{
    const LONG top = edge == Edge::Bottom ? -ButtonRise : ButtonRise;
    return {0, top, ButtonWidth, top + TaskbarHeight};
}

// Beside the taskbar, at the screen's left edge.
RECT StartMenuRect(Edge edge)
{
    const RECT taskbar = TaskbarRect(edge);
    const LONG top = edge == Edge::Bottom ? taskbar.top - MenuSize.cy : taskbar.bottom;
    return {0, top, MenuSize.cx, top + MenuSize.cy};
}

// Puts a window at a rectangle of its parent's, or of the screen, without activating it.
void Place(HWND window, HWND insertAfter, const RECT& rect, UINT flags)
{
    SetWindowPos(window, insertAfter, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, flags | SWP_NOACTIVATE);
}

void FillShade(HDC dc, const RECT& rect, Shade shade)
{
    TRIVERTEX corners[2] = {
        {rect.left, rect.top, static_cast<COLOR16>(GetRValue(shade.Top) << 8),
         static_cast<COLOR16>(GetGValue(shade.Top) << 8),
         static_cast<COLOR16>(GetBValue(shade.Top) << 8), 0xFF00},
        {rect.right, rect.bottom, static_cast<COLOR16>(GetRValue(shade.Bottom) << 8),
         static_cast<COLOR16>(GetGValue(shade.Bottom) << 8),
         static_cast<COLOR16>(GetBValue(shade.Bottom) << 8), 0xFF00}};
    GRADIENT_RECT span{0, 1};
    GradientFill(dc, corners, 2, &span, 1, GRADIENT_FILL_RECT_V);
}

void FillColour(HDC dc, const RECT& rect, COLORREF colour)
{
    const UniqueBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

void Frame(HDC dc, const RECT& rect, COLORREF colour)
{
    const UniqueBrush brush(CreateSolidBrush(colour));
    FrameRect(dc, &rect, brush.Get());
}

void Write(HDC dc, const wchar_t* text, RECT rect, COLORREF colour, UINT format)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    const UniqueSelection font = SelectInto(dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, text, -1, &rect, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// An entry in a row: its icon, if it has one, then its text.
void DrawEntry(HDC dc, const Entry& entry, RECT row, COLORREF colour)
{
    if (entry.Icon != NoIcon) {
        const int top = (row.top + row.bottom - IconSize) / 2;
        DrawIconEx(dc, row.left, top, LoadIconW(nullptr, MAKEINTRESOURCEW(entry.Icon)),
                   IconSize, IconSize, 0, nullptr, DI_NORMAL);
        row.left += IconSize + 8;
    }
    Write(dc, entry.Text, row, colour, DT_LEFT);
}

template <size_t Count>
void DrawColumn(HDC dc, const Entry (&entries)[Count], RECT row, COLORREF colour)
{
    row.bottom = row.top + RowHeight;
    for (const Entry& entry : entries) {
        DrawEntry(dc, entry, row, colour);
        OffsetRect(&row, 0, RowHeight);
    }
}

// A raised glass button with its text centred.
void DrawGlassButton(HDC dc, const RECT& rect, const wchar_t* text)
{
    FillShade(dc, rect, LitGlass);
    Frame(dc, rect, Highlight);
    Write(dc, text, rect, White, DT_CENTER);
}

// The taskbar's glass, with its line of light along the edge that faces the middle of the
// screen; the band area draws the same under its buttons.
void PaintGlassBar(HDC dc, const RECT& client)
{
    FillShade(dc, client, Glass);
    RECT line = client;
    if (Shell.Dock == Edge::Bottom)
        line.bottom = line.top + 1;
    else
        line.top = line.bottom - 1;
    FillColour(dc, line, Highlight);
}

void PaintTaskbar(HDC dc, const RECT& client)
{
    PaintGlassBar(dc, client);
    const RECT place{client.right - ClockWidth, client.top, client.right, client.bottom};
    Write(dc, ClockText, place, White, DT_CENTER);
}

void PaintBand(HDC dc, const RECT& client)
{
    PaintGlassBar(dc, client);
    RECT task{client.left + 4, client.top + 3, client.left + 4 + TaskWidth, client.bottom - 3};
    for (const Entry& entry : Tasks) {
        // The first program's window is the active one.
        FillShade(dc, task, &entry == Tasks ? LitGlass : MenuGlass);
        Frame(dc, task, Highlight);
        RECT row = task;
        row.left += 8;
        DrawEntry(dc, entry, row, White);
        OffsetRect(&task, TaskWidth + 4, 0);
    }
}

// Two columns, as Windows 7 has them: the programs on white, the places on the glass; the
// search box and the Shut down button below.
void PaintStartMenu(HDC dc, const RECT& client)
{
    FillShade(dc, client, MenuGlass);
    Frame(dc, client, Rim);
    const RECT programs{8, 8, 250, client.bottom - 52};
    FillColour(dc, programs, White);
    DrawColumn(dc, Programs, {programs.left + 8, programs.top + 8, programs.right, 0}, Ink);
    const RECT all{programs.left + 8, programs.bottom - 36, programs.right, programs.bottom};
    FillColour(dc, {all.left, all.top - 4, all.right - 8, all.top - 3}, Hint);
    Write(dc, L"All Programs", all, Ink, DT_LEFT);
    DrawColumn(dc, Places, {programs.right + 14, programs.top + 8, client.right - 8, 0}, White);
    const RECT search{programs.left, client.bottom - 42, programs.right, client.bottom - 14};
    FillColour(dc, search, White);
    Frame(dc, search, Hint);
    Write(dc, L"  Search programs and files", search, Hint, DT_LEFT);
    DrawGlassButton(dc, {programs.right + 14, search.top, programs.right + 110, search.bottom},
                    L"Shut down");
}

void PaintWallpaper(HDC dc, const RECT& client)
{
    FillShade(dc, client, Sky);
}

// A window that Paint draws whole, given its client rectangle.
template <void (*Paint)(HDC, const RECT&)>
LRESULT CALLBACK PaintedProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        Paint(dc, client);
        EndPaint(window, &paint);
        return 0;
    }
    if (msg == WM_ERASEBKGND)
        return 1;
    // None of the shell's windows takes the activation from a click: under Wine a window
    // that is activated can be drawn over the topmost orb, which stays above it all the same.
    if (msg == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcW(window, msg, wParam, lParam);
}

// A click in the menu closes it, as choosing one of its entries would.
LRESULT CALLBACK StartMenuProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONUP) {
        ShowWindow(window, SW_HIDE);
        return 0;
    }
    return PaintedProc<PaintStartMenu>(window, msg, wParam, lParam);
}

// Shown without taking the activation, and above everything but the orb: the orb lifts
// itself over an open Start menu.
void ToggleStartMenu()
{
    HWND menu = Shell.StartMenu.Get();
    if (IsWindowVisible(menu)) {
        ShowWindow(menu, SW_HIDE);
        return;
    }
    Place(menu, HWND_TOPMOST, StartMenuRect(Shell.Dock), SWP_SHOWWINDOW);
}

// The Start button first: whoever follows the taskbar's move then finds the button in its
// new place.
void DockAt(Edge edge)
{
    Shell.Dock = edge;
    Place(Shell.StartButton, nullptr, StartButtonRect(edge), SWP_NOZORDER);
    Place(Shell.Taskbar.Get(), nullptr, TaskbarRect(edge), SWP_NOZORDER);
    RedrawWindow(Shell.Taskbar.Get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Where the mouse lets go of a dragged taskbar: the half of the screen it is in.
void EndDrag(HWND taskbar)
{
    if (GetCapture() != taskbar)
        return;
    ReleaseCapture();
    const DWORD at = GetMessagePos();
    DockAt(GET_Y_LPARAM(at) < ScreenSize().cy / 2 ? Edge::Top : Edge::Bottom);
}

LRESULT CALLBACK TaskbarProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_TASKLIST)
            break;
        ToggleStartMenu();
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == Shell.StartButton)
            ToggleStartMenu();
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        EndDrag(window);
        return 0;
    }
    return PaintedProc<PaintTaskbar>(window, msg, wParam, lParam);
}

void RegisterClassWith(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(ArrowCursor));
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

HWND Create(DWORD exStyle, const wchar_t* className, const wchar_t* name, DWORD style,
            HWND parent)
{
    return CreateWindowExW(exStyle, className, name, style, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Below every other window, and never the active one; a click on it does nothing.
void CreateWallpaper()
{
    const SIZE screen = ScreenSize();
    Shell.Wallpaper.Reset(Create(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WallpaperClass, L"",
                                 WS_POPUP | WS_DISABLED, nullptr));
    Place(Shell.Wallpaper.Get(), HWND_BOTTOM, {0, 0, screen.cx, screen.cy}, SWP_SHOWWINDOW);
}

void CreateTaskbar()
{
    Shell.Taskbar.Reset(Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TaskbarClass, L"",
                               WS_POPUP | WS_CLIPCHILDREN, nullptr));
    Shell.StartButton = Create(0, L"Button", L"Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                               Shell.Taskbar.Get());
    Place(Create(0, BandClass, L"", WS_CHILD | WS_VISIBLE, Shell.Taskbar.Get()), nullptr,
          BandRect, SWP_NOZORDER);
    DockAt(Shell.Dock);
    ShowWindow(Shell.Taskbar.Get(), SW_SHOWNA);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    RegisterClassWith(WallpaperClass, PaintedProc<PaintWallpaper>);
    RegisterClassWith(TaskbarClass, TaskbarProc);
    RegisterClassWith(BandClass, PaintedProc<PaintBand>);
    RegisterClassWith(StartMenuClass, StartMenuProc);
    CreateWallpaper();
    CreateTaskbar();
    Shell.StartMenu.Reset(Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, StartMenuClass, StartMenuName,
                                 WS_POPUP, nullptr));
    RunMessageLoop();
    return 0;
}
