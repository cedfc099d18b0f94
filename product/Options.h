#pragma once
// The orb's right-click menu, its commands, and the one setting: whether the product starts
// when the user logs on (the "Lumek" value of the current user's Run key).
#include <windows.h>

#include <string>

#include "UniqueHandle.h"
#include "WinReg.h"

enum class MenuCommand { None, Exit, About, ToggleStartWithWindows };

// The command a WM_COMMAND's first parameter asks for; notifications ask for none.
MenuCommand CommandFromMenu(WPARAM wParam);
// The check flag of the "&Start With Windows" item.
UINT StartItemCheck(bool startsWithWindows);
// The autostart value as written: the path in quotes, so a space in it cannot split it.
std::wstring AutostartCommand(const std::wstring& exePath);
// True when the value starts this very copy: its path, quoted or bare, letter case included.
bool StartsThisCopy(const RegValue& value, const std::wstring& exePath);

bool StartsWithWindows();
void SetStartWithWindows(bool enable);

// The menu with its check mark as the registry has it now.
UniqueMenu BuildOrbMenu();
// Opens the menu at the cursor; the chosen item comes back to the orb as WM_COMMAND.
void ShowOrbMenu(HMENU menu, HWND orb);
void RunMenuCommand(HMENU menu, HWND orb, WPARAM wParam);
