// The desktop that scripts/demo installs Lumek on: a shell shaped and coloured as Windows 7's,
// or, given "windows10" or "windows11" as its command line, as Windows 10's or 11's, drawn with
// plain GDI. It runs until its process is ended. As Windows 7's:
//   - a wallpaper, and a glass taskbar 40 pixels high ("Shell_TrayWnd", named "") across the
//     bottom of the screen, with a clock, a Start "Button" and a band area ("ReBarWindow32")
//     that shows a few programs' buttons
//   - a Start menu ("DV2ControlHost" named "Start Menu") beside the taskbar; the taskbar opens
//     it on WM_SYSCOMMAND SC_TASKLIST (which the Start button, or an orb in its place, sends)
//     and closes it on the next one, and a click in the menu closes it
//   - the taskbar's free part dragged into the other half of the screen docks the taskbar at
//     that edge, as Windows lets its user do
// As Windows 10's: a taskbar 40 pixels high with a Start button of class "Start", the search
// box ("TrayDummySearchControl") and Task View ("TrayButton") beside it, then the band area;
// as Windows 11's: 48 pixels high, a "Windows.UI.Composition.DesktopWindowContentBridge" over
// it that draws the Start button centred with the programs' buttons, and a "Start" window where
// that button lies. Both have a Start menu "Windows.UI.Core.CoreWindow" titled "Start", which
// the product knows only in the Start menu's host process: scripts/demo runs this program
// under that process's name, StartMenuExperienceHost.exe. Their taskbars stay at the bottom.
#include <windows.h>
#include <windowsx.h>

#include <iterator>

#include "MessageLoop.h"
#include "UniqueHandle.h"

namespace {

const wchar_t TaskbarClass[] = L"Shell_TrayWnd";
const wchar_t BandClass[] = L"ReBarWindow32";
const wchar_t StartMenuClass[] = L"DV2ControlHost";
const wchar_t StartMenuName[] = L"Start Menu";
const wchar_t WallpaperClass[] = L"LumekDemoWallpaper";
const wchar_t ImmersiveStartClass[] = L"Start";
const wchar_t SearchClass[] = L"TrayDummySearchControl";
const wchar_t TaskViewClass[] = L"TrayButton";
const wchar_t XamlClass[] = L"Windows.UI.Composition.DesktopWindowContentBridge";
const wchar_t ImmersiveMenuClass[] = L"Windows.UI.Core.CoreWindow";
const wchar_t ImmersiveMenuName[] = L"Start";

enum class Look { Windows7, Windows10, Windows11 };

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
// Windows 10's taskbar at 100 %.
constexpr int Windows10Height = 40;
constexpr int Windows10ButtonWidth = 48;
constexpr int SearchBoxWidth = 300;
constexpr int TaskViewWidth = 48;
constexpr int IconSlot = 48;
constexpr SIZE Windows10MenuSize{560, 520};
// Windows 11's: every button takes a slot, the Start button's window a pixel less.
constexpr int Windows11Height = 48;
constexpr int Slot = 44;
constexpr SIZE Windows11MenuSize{640, 440};
constexpr int GlyphSize = 16;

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
// Windows 10's dark taskbar and Windows 11's light one.
constexpr Shade Windows10Sky{RGB(0, 96, 180), RGB(0, 30, 80)};
constexpr Shade Windows11Sky{RGB(170, 205, 240), RGB(40, 100, 190)};
constexpr COLORREF Windows10Bar = RGB(16, 16, 20);
constexpr COLORREF Windows10Menu = RGB(31, 31, 35);
constexpr COLORREF Windows10Tile = RGB(0, 99, 177);
constexpr COLORREF Windows11Bar = RGB(238, 240, 244);
constexpr COLORREF Windows11Menu = RGB(242, 243, 246);
constexpr COLORREF Accent = RGB(0, 120, 215);
constexpr COLORREF LightAccent = RGB(118, 185, 237);
constexpr COLORREF SearchBoxColour = RGB(243, 243, 243);

enum class Edge { Top, Bottom };

struct Desktop {
    Look Look = Look::Windows7;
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

int TaskbarThickness()
{
    if (Shell.Look == Look::Windows10)
        return Windows10Height;
    return Shell.Look == Look::Windows11 ? Windows11Height : TaskbarHeight;
}

RECT TaskbarRect(Edge edge)
{
    const SIZE screen = ScreenSize();
    const LONG top = edge == Edge::Bottom ? screen.cy - TaskbarThickness() : 0;
    return {0, top, screen.cx, top + TaskbarThickness()};
}

// Windows 11's buttons, centred on the taskbar: the Start button's slot, then one for each
// program.
RECT Windows11Slot(int index)
{
    const LONG left = (ScreenSize().cx - (static_cast<LONG>(std::size(Tasks)) + 1) * Slot) / 2;
    return {left + index * Slot, 0, left + (index + 1) * Slot, Windows11Height};
}

RECT StartButtonRect(Edge edge)
{
    if (Shell.Look == Look::Windows10)
        return {0, 0, Windows10ButtonWidth, Windows10Height};
    if (Shell.Look == Look::Windows11) {
        RECT slot = Windows11Slot(0);
        --slot.right;
        return slot;
    }
    const LONG top = edge == Edge::Bottom ? -ButtonRise : ButtonRise;
    return {0, top, ButtonWidth, top + TaskbarHeight};
}

// Beside the taskbar: at the screen's left edge, or on Windows 11 in the middle.
RECT StartMenuRect(Edge edge)
{
    const RECT taskbar = TaskbarRect(edge);
    SIZE size = MenuSize;
    LONG left = 0;
    if (Shell.Look == Look::Windows10) {
        size = Windows10MenuSize;
    } else if (Shell.Look == Look::Windows11) {
        size = Windows11MenuSize;
        left = (taskbar.right - size.cx) / 2;
    }
    const LONG top = edge == Edge::Bottom ? taskbar.top - size.cy : taskbar.bottom;
    return {left, top, left + size.cx, top + size.cy};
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

// The four panes of the Windows logo, centred on the point.
void DrawWindowsGlyph(HDC dc, POINT centre, int size, COLORREF colour)
{
    const LONG pane = size / 2 - 1;
    const LONG left = centre.x - size / 2;
    const LONG top = centre.y - size / 2;
    for (const LONG y : {top, top + size - pane})
        for (const LONG x : {left, left + size - pane})
            FillColour(dc, {x, y, x + pane, y + pane}, colour);
}

POINT CentreOf(const RECT& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A program's icon centred in a slot of the taskbar.
void DrawTaskIcon(HDC dc, const RECT& slot, const Entry& entry)
{
    const POINT centre = CentreOf(slot);
    DrawIconEx(dc, centre.x - IconSize / 2, centre.y - IconSize / 2,
               LoadIconW(nullptr, MAKEINTRESOURCEW(entry.Icon)), IconSize, IconSize, 0, nullptr,
               DI_NORMAL);
}

void PaintTaskbar(HDC dc, const RECT& client)
{
    const RECT place{client.right - ClockWidth, client.top, client.right, client.bottom};
    if (Shell.Look == Look::Windows10) {
        FillColour(dc, client, Windows10Bar);
        Write(dc, ClockText, place, White, DT_CENTER);
        return;
    }
    PaintGlassBar(dc, client);
    Write(dc, ClockText, place, White, DT_CENTER);
}

// Windows 10's band area: the programs' icons, the active one underlined.
void PaintWindows10Band(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows10Bar);
    RECT slot{client.left, client.top, client.left + IconSlot, client.bottom};
    for (const Entry& entry : Tasks) {
        if (&entry == Tasks)
            FillColour(dc, {slot.left, slot.top, slot.right, slot.bottom}, RGB(50, 50, 56));
        DrawTaskIcon(dc, slot, entry);
        FillColour(dc, {slot.left + 2, slot.bottom - 2, slot.right - 2, slot.bottom}, LightAccent);
        OffsetRect(&slot, IconSlot, 0);
    }
}

void PaintWindows10Start(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows10Bar);
    DrawWindowsGlyph(dc, CentreOf(client), GlyphSize, White);
}

void PaintSearchBox(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows10Bar);
    const RECT box{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    FillColour(dc, box, SearchBoxColour);
    Write(dc, L"    Type here to search", box, Hint, DT_LEFT);
}

// Task View: two windows, one behind the other.
void PaintTaskView(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows10Bar);
    const POINT centre = CentreOf(client);
    Frame(dc, {centre.x - 9, centre.y - 7, centre.x + 5, centre.y + 5}, White);
    Frame(dc, {centre.x - 5, centre.y - 3, centre.x + 9, centre.y + 9}, White);
}

// What Windows 11's XAML layer draws: the Start button and the programs' buttons centred, the
// active one marked, and the clock.
void PaintWindows11Content(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows11Bar);
    FillColour(dc, {client.left, client.top, client.right, client.top + 1}, RGB(210, 212, 218));
    DrawWindowsGlyph(dc, CentreOf(Windows11Slot(0)), GlyphSize + 4, Accent);
    for (int index = 0; index < static_cast<int>(std::size(Tasks)); ++index) {
        const RECT slot = Windows11Slot(index + 1);
        DrawTaskIcon(dc, slot, Tasks[index]);
        const POINT centre = CentreOf(slot);
        const LONG mark = index == 0 ? 8 : 3;
        FillColour(dc, {centre.x - mark, slot.bottom - 4, centre.x + mark, slot.bottom - 2},
                   index == 0 ? Accent : Hint);
    }
    const RECT place{client.right - ClockWidth, client.top, client.right, client.bottom};
    Write(dc, ClockText, place, Ink, DT_CENTER);
}

// Windows 10's: the list of programs beside a column of tiles, on the dark taskbar's colour.
void PaintWindows10Menu(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows10Menu);
    DrawColumn(dc, Programs, {client.left + 16, client.top + 16, client.left + 250, 0}, White);
    const LONG tile = 96;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const LONG left = client.left + 270 + column * (tile + 4);
            const LONG top = client.top + 16 + row * (tile + 4);
            FillColour(dc, {left, top, left + tile, top + tile}, Windows10Tile);
        }
}

// Windows 11's: a search box, a grid of pinned programs and what it recommends.
void PaintWindows11Menu(HDC dc, const RECT& client)
{
    FillColour(dc, client, Windows11Menu);
    Frame(dc, client, RGB(200, 202, 208));
    const RECT search{client.left + 32, client.top + 24, client.right - 32, client.top + 56};
    FillColour(dc, search, White);
    Frame(dc, search, RGB(200, 202, 208));
    Write(dc, L"   Search for apps, settings, and documents", search, Hint, DT_LEFT);
    Write(dc, L"Pinned", {client.left + 40, client.top + 70, client.right, client.top + 100}, Ink,
          DT_LEFT);
    const LONG cell = (client.right - client.left - 64) / static_cast<LONG>(std::size(Programs));
    RECT pinned{client.left + 32, client.top + 110, client.left + 32 + cell, client.top + 150};
    for (const Entry& entry : Programs) {
        DrawTaskIcon(dc, pinned, entry);
        Write(dc, entry.Text, {pinned.left, pinned.bottom, pinned.right, pinned.bottom + 24}, Ink,
              DT_CENTER);
        OffsetRect(&pinned, cell, 0);
    }
    Write(dc, L"Recommended", {client.left + 40, client.top + 210, client.right, client.top + 240},
          Ink, DT_LEFT);
    DrawColumn(dc, Tasks, {client.left + 40, client.top + 250, client.right, 0}, Ink);
}

void PaintBand(HDC dc, const RECT& client)
{
    if (Shell.Look == Look::Windows10) {
        PaintWindows10Band(dc, client);
        return;
    }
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
    if (Shell.Look == Look::Windows10) {
        PaintWindows10Menu(dc, client);
        return;
    }
    if (Shell.Look == Look::Windows11) {
        PaintWindows11Menu(dc, client);
        return;
    }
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
    if (Shell.Look == Look::Windows10)
        FillShade(dc, client, Windows10Sky);
    else if (Shell.Look == Look::Windows11)
        FillShade(dc, client, Windows11Sky);
    else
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

constexpr DWORD ChildStyles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// A child of the taskbar at that place in it.
HWND CreatePart(const wchar_t* className, DWORD style, const RECT& place)
{
    const HWND part = Create(0, className, L"", style, Shell.Taskbar.Get());
    Place(part, nullptr, place, SWP_NOZORDER);
    return part;
}

// The Start button, the search box and Task View, then the band area.
void CreateWindows10Parts()
{
    Shell.StartButton = CreatePart(ImmersiveStartClass, ChildStyles, {});
    LONG left = Windows10ButtonWidth;
    CreatePart(SearchClass, ChildStyles, {left, 0, left + SearchBoxWidth, Windows10Height});
    left += SearchBoxWidth;
    CreatePart(TaskViewClass, ChildStyles, {left, 0, left + TaskViewWidth, Windows10Height});
    left += TaskViewWidth;
    CreatePart(BandClass, ChildStyles, {left, 0, left + IconSlot * 4, Windows10Height});
}

// The Start window and the band area lie under the XAML layer, which draws the buttons.
void CreateWindows11Parts()
{
    Shell.StartButton = CreatePart(ImmersiveStartClass, ChildStyles, {});
    CreatePart(BandClass, WS_CHILD | WS_CLIPSIBLINGS, {});
    const HWND content =
        CreatePart(XamlClass, ChildStyles, {0, 0, ScreenSize().cx, Windows11Height});
    SetWindowPos(content, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CreateTaskbar()
{
    Shell.Taskbar.Reset(Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TaskbarClass, L"",
                               WS_POPUP | WS_CLIPCHILDREN, nullptr));
    if (Shell.Look == Look::Windows10) {
        CreateWindows10Parts();
    } else if (Shell.Look == Look::Windows11) {
        CreateWindows11Parts();
    } else {
        Shell.StartButton = Create(0, L"Button", L"Start",
                                   WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Shell.Taskbar.Get());
        CreatePart(BandClass, WS_CHILD | WS_VISIBLE, BandRect);
    }
    DockAt(Shell.Dock);
    ShowWindow(Shell.Taskbar.Get(), SW_SHOWNA);
}

Look LookOf(const char* commandLine)
{
    if (lstrcmpiA(commandLine, "windows10") == 0)
        return Look::Windows10;
    return lstrcmpiA(commandLine, "windows11") == 0 ? Look::Windows11 : Look::Windows7;
}

void CreateStartMenu()
{
    const bool immersive = Shell.Look != Look::Windows7;
    Shell.StartMenu.Reset(Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                 immersive ? ImmersiveMenuClass : StartMenuClass,
                                 immersive ? ImmersiveMenuName : StartMenuName, WS_POPUP,
                                 nullptr));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    Shell.Look = LookOf(commandLine);
    RegisterClassWith(WallpaperClass, PaintedProc<PaintWallpaper>);
    RegisterClassWith(TaskbarClass, TaskbarProc);
    RegisterClassWith(BandClass, PaintedProc<PaintBand>);
    RegisterClassWith(StartMenuClass, StartMenuProc);
    RegisterClassWith(ImmersiveMenuClass, StartMenuProc);
    RegisterClassWith(ImmersiveStartClass, PaintedProc<PaintWindows10Start>);
    RegisterClassWith(SearchClass, PaintedProc<PaintSearchBox>);
    RegisterClassWith(TaskViewClass, PaintedProc<PaintTaskView>);
    RegisterClassWith(XamlClass, PaintedProc<PaintWindows11Content>);
    CreateWallpaper();
    CreateTaskbar();
    CreateStartMenu();
    RunMessageLoop();
    return 0;
}
