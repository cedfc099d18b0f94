/*
 * Builds the orb's right-click menu, turns its WM_COMMAND choices into commands, and reads and
 * writes the autostart registry value. BuildOrbMenu sets the check mark from the registry.
 * ShowOrbMenu opens the menu at the cursor, so the choice comes back to the orb as WM_COMMAND.
 * RunMenuCommand then decodes that choice through CommandFromMenu and acts on it. The menu ids are
 * shared between building and decoding.
 */
#include "Options.h"

#include <shlwapi.h>

#include "ModulePath.h"
#include "ProductKeys.h"
#include "Support.h"
#include "Text.h"

namespace {

const wchar_t StartItemText[] = L"&Start With Windows";
const wchar_t AboutCaption[] = L"About";
const wchar_t Credits[] =
    L"Lumek 1 by the Lumek developers\r\n"
    L"Tested and quality-assured by the Lumek QA crew";

// These ids are the only ones CommandFromMenu maps to a command; any other id gives None.
enum MenuId : UINT { ExitId = 1, AboutId = 2, StartWithWindowsId = 3 };

void AppendItem(HMENU menu, UINT flags, UINT id, const std::wstring& text)
{
    // The "A" call takes narrow text, so each item's text is converted first.
    AppendMenuA(menu, MF_STRING | flags, id, ToAnsi(text).c_str());
}

void ToggleStartWithWindows(HMENU menu)
{
    // The current state is read back from the registry, so the toggle flips what is stored rather
    // than what the menu shows.
    SetStartWithWindows(!StartsWithWindows());
    // The mark shows what the registry now holds, which differs from what was asked for
    // when the write or the delete failed.
    ModifyMenuA(menu, StartWithWindowsId,
                MF_BYCOMMAND | MF_STRING | StartItemCheck(StartsWithWindows()),
                StartWithWindowsId, ToAnsi(StartItemText).c_str());
}

}  // namespace

MenuCommand CommandFromMenu(WPARAM wParam)
{
    // A nonzero high word marks a control notification or an accelerator rather than a menu
    // choice.
    if (HIWORD(wParam) != 0)
        return MenuCommand::None;
    switch (LOWORD(wParam)) {
    case ExitId:
        return MenuCommand::Exit;
    case AboutId:
        return MenuCommand::About;
    case StartWithWindowsId:
        return MenuCommand::ToggleStartWithWindows;
    default:
        return MenuCommand::None;
    }
}

UINT StartItemCheck(bool startsWithWindows)
{
    return startsWithWindows ? MF_CHECKED : MF_UNCHECKED;
}

std::wstring AutostartCommand(const std::wstring& exePath)
{
    return L"\"" + exePath + L"\"";
}

bool StartsThisCopy(const RegValue& value, const std::wstring& exePath)
{
    // Either form counts, so a bare path that names this executable still reads as on.
    return value.Equals(exePath) || value.Equals(AutostartCommand(exePath));
}

bool StartsWithWindows()
{
    return StartsThisCopy(RegReadValue(HKEY_CURRENT_USER, AutostartKey, AutostartValueName),
                          OwnExePath());
}

void SetStartWithWindows(bool enable)
{
    if (enable)
        RegWriteString(HKEY_CURRENT_USER, AutostartKey, AutostartValueName,
                       AutostartCommand(OwnExePath()));
    else
        SHDeleteValueW(HKEY_CURRENT_USER, AutostartKey, AutostartValueName);
}

UniqueMenu BuildOrbMenu()
{
    UniqueMenu menu(CreatePopupMenu());
    AppendItem(menu.Get(), 0, ExitId, L"&Exit");
    AppendItem(menu.Get(), 0, AboutId, L"&About");
    AppendItem(menu.Get(), StartItemCheck(StartsWithWindows()), StartWithWindowsId, StartItemText);
    return menu;
}

void ShowOrbMenu(HMENU menu, HWND orb)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    TrackPopupMenu(menu, 0, cursor.x, cursor.y, 0, orb, nullptr);
}

void RunMenuCommand(HMENU menu, HWND orb, WPARAM wParam)
{
    switch (CommandFromMenu(wParam)) {
    case MenuCommand::Exit:
        // Closing lets the default handling destroy the orb, which ends the message loop.
        PostMessageA(orb, WM_CLOSE, 0, 0);
        break;
    case MenuCommand::About:
        ShowMessage(orb, Credits, AboutCaption, MB_ICONINFORMATION);
        break;
    case MenuCommand::ToggleStartWithWindows:
        ToggleStartWithWindows(menu);
        break;
    case MenuCommand::None:
        break;
    }
}
