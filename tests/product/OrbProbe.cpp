// Looks at and drives the product's windows from inside the prefix, for the end-to-end tests.
//   orbprobe windows             the hidden owner and the orb: class, name, styles, owner, rect
//   orbprobe menu                waits for the popup menu; prints its rectangle
//   orbprobe keys KEY...         posts keys (down, up, return, escape) to the popup menu and,
//                                when the last one closes it, waits until it has gone
//   orbprobe box CAPTION         waits for a message box; prints its text, owner and icon
//   orbprobe close-box CAPTION   presses OK on that message box
//   orbprobe close-orb           asks the orb window to close
// Exits with 1 when the window it waits for does not come within ten seconds.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Layout.h"
#include "UniqueHandle.h"

namespace {

const DWORD WaitLimitMs = 10000;

template <typename Condition>
bool WaitUntil(Condition done)
{
    for (DWORD waited = 0; waited < WaitLimitMs; waited += 50) {
        if (done())
            return true;
        Sleep(50);
    }
    return false;
}

template <typename Find>
HWND WaitForWindow(Find find)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = find()) != nullptr; });
    return found;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string TextOf(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

void PrintWindow(const char* role, HWND window)
{
    if (!window) {
        std::printf("%s none\n", role);
        return;
    }
    char className[256] = "";
    GetClassNameA(window, className, sizeof(className));
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%s hwnd=%p class=%s name=%s style=0x%08lx exstyle=0x%08lx owner=%p "
                "rect=%ld,%ld,%ld,%ld visible=%d\n",
                role, static_cast<void*>(window), className, Escaped(TextOf(window)).c_str(),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)),
                static_cast<void*>(GetWindow(window, GW_OWNER)), rect.left, rect.top, rect.right,
                rect.bottom, IsWindowVisible(window) ? 1 : 0);
}

int PrintProductWindows()
{
    PrintWindow("owner", FindWindowA("BUTTON", "LUMEK40615392"));
    PrintWindow("orb", FindWindowA(OrbClassName, nullptr));
    return 0;
}

HWND VisibleMenu()
{
    HWND menu = FindWindowA("#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

int PrintMenu()
{
    HWND menu = WaitForWindow(VisibleMenu);
    if (!menu)
        return 1;
    RECT rect{};
    GetWindowRect(menu, &rect);
    std::printf("menu rect=%ld,%ld,%ld,%ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

bool ClosesMenu(WPARAM key)
{
    return key == VK_RETURN || key == VK_ESCAPE;
}

int PostKeys(int count, char** names)
{
    HWND menu = WaitForWindow(VisibleMenu);
    if (!menu)
        return 1;
    const struct {
        const char* name;
        WPARAM key;
    } keys[] = {{"down", VK_DOWN}, {"up", VK_UP}, {"return", VK_RETURN}, {"escape", VK_ESCAPE}};
    WPARAM last = 0;
    for (int i = 0; i < count; ++i) {
        for (const auto& k : keys) {
            if (std::strcmp(names[i], k.name) != 0)
                continue;
            const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(k.key, MAPVK_VK_TO_VSC)) << 16;
            PostMessageA(menu, WM_KEYDOWN, k.key, scan | 1);
            PostMessageA(menu, WM_KEYUP, k.key, scan | 0xC0000001);
            last = k.key;
        }
    }
    if (!ClosesMenu(last))
        return 0;
    return WaitUntil([] { return VisibleMenu() == nullptr; }) ? 0 : 1;
}

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<DWORD> values;
};

// Copies what a DC shows in a rectangle, as 32-bit pixels.
Pixels Capture(HDC source, int x, int y, int width, int height)
{
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.values.resize(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const UniqueBitmap bitmap(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const UniqueMemoryDC memory(CreateCompatibleDC(source));
    if (!bitmap || !memory)
        return pixels;
    const HGDIOBJ previous = SelectObject(memory.Get(), bitmap.Get());
    BitBlt(memory.Get(), 0, 0, width, height, source, x, y, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.values.data(), bits, pixels.values.size() * 4);
    SelectObject(memory.Get(), previous);
    for (DWORD& value : pixels.values)
        value &= 0xFFFFFF;
    return pixels;
}

// The icon as it looks drawn on the given background.
Pixels Render(HICON icon, COLORREF background, int width, int height)
{
    const UniqueScreenDC screen(GetDC(nullptr));
    const UniqueBitmap bitmap(CreateCompatibleBitmap(screen.Get(), width, height));
    const UniqueMemoryDC memory(CreateCompatibleDC(screen.Get()));
    const HGDIOBJ previous = SelectObject(memory.Get(), bitmap.Get());
    const UniqueBrush brush(CreateSolidBrush(background));
    const RECT all{0, 0, width, height};
    FillRect(memory.Get(), &all, brush.Get());
    DrawIconEx(memory.Get(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    Pixels pixels = Capture(memory.Get(), 0, 0, width, height);
    SelectObject(memory.Get(), previous);
    return pixels;
}

size_t Differences(const Pixels& a, const Pixels& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.values.size(); ++i)
        count += a.values[i] != b.values[i];
    return count;
}

BOOL CALLBACK FindIconControl(HWND child, LPARAM found)
{
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

// Names the system icon that the box shows by comparing its pixels with each candidate.
void PrintIcon(HWND box)
{
    HWND control = nullptr;
    EnumChildWindows(box, FindIconControl, reinterpret_cast<LPARAM>(&control));
    if (!control) {
        std::printf("icon=none\n");
        return;
    }
    RECT rect{};
    GetWindowRect(control, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const Pixels shown =
        Capture(UniqueScreenDC(GetDC(nullptr)).Get(), rect.left, rect.top, width, height);
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    const struct {
        const char* name;
        LPCSTR id;
    } candidates[] = {{"hand", IDI_HAND},
                      {"question", IDI_QUESTION},
                      {"exclamation", IDI_EXCLAMATION},
                      {"information", IDI_ASTERISK}};
    const char* best = "unknown";
    size_t bestDifferences = shown.values.size() + 1;
    for (const auto& candidate : candidates) {
        const Pixels drawn = Render(LoadIconA(nullptr, candidate.id), background, width, height);
        const size_t differences = Differences(shown, drawn);
        if (differences < bestDifferences) {
            bestDifferences = differences;
            best = candidate.name;
        }
    }
    std::printf("icon=%s differences=%u of %u\n", best, static_cast<unsigned>(bestDifferences),
                static_cast<unsigned>(shown.values.size()));
}

// The box is found by its caption while it is still being built: it counts only once it
// shows, with its text in place.
HWND WaitForBox(const char* caption)
{
    return WaitForWindow([caption] {
        HWND box = FindWindowA("#32770", caption);
        return box && IsWindowVisible(box) && GetDlgItem(box, 0xFFFF) ? box : nullptr;
    });
}

int PrintBox(const char* caption)
{
    HWND box = WaitForBox(caption);
    if (!box)
        return 1;
    // Give the box time to paint its icon before its pixels are read.
    Sleep(300);
    std::printf("caption=%s\n", TextOf(box).c_str());
    std::printf("text=%s\n", Escaped(TextOf(GetDlgItem(box, 0xFFFF))).c_str());
    std::printf("owner=%p\n", static_cast<void*>(GetWindow(box, GW_OWNER)));
    PrintIcon(box);
    return 0;
}

int CloseBox(const char* caption)
{
    HWND box = WaitForBox(caption);
    if (!box)
        return 1;
    SendMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
}

int CloseOrb()
{
    HWND orb = FindWindowA(OrbClassName, nullptr);
    return orb && PostMessageA(orb, WM_CLOSE, 0, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // The orb's place and size as they are on the screen, in physical pixels.
    SetProcessDPIAware();
    const std::string command = argc > 1 ? argv[1] : "";
    int result = 2;
    if (command == "windows")
        result = PrintProductWindows();
    else if (command == "menu")
        result = PrintMenu();
    else if (command == "keys")
        result = PostKeys(argc - 2, argv + 2);
    else if (command == "box" && argc == 3)
        result = PrintBox(argv[2]);
    else if (command == "close-box" && argc == 3)
        result = CloseBox(argv[2]);
    else if (command == "close-orb")
        result = CloseOrb();
    std::fflush(stdout);
    return result;
}
