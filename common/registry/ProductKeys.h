#pragma once
// The registry places that one program of the system writes and another removes: the
// product's autostart value (the product, the uninstaller) and the uninstall entry (the
// installer, the uninstaller), both under the product's name.
#include "Layout.h"

// Under HKEY_CURRENT_USER.
inline constexpr wchar_t AutostartKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline constexpr wchar_t AutostartValueName[] = LUMEK_PRODUCT_NAME;
// Under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t UninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" LUMEK_PRODUCT_NAME;
