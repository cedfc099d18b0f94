#pragma once
// What Apps and Features shows of the product beside the six values of its uninstall entry:
// the version that deployment tools read, the size, the day it was installed, and that there is
// nothing to offer under "Modify" or "Repair" (the installer takes no command line; running it
// again puts back what is missing).
#include <windows.h>

#include <string>
#include <vector>

// The day as InstallDate holds it: yyyymmdd.
std::wstring InstallDateText(const SYSTEMTIME& day);

// The size in KiB, rounded up, of those files under installDir that exist (paths relative to
// it); at most the largest DWORD.
DWORD InstalledKibibytes(const std::wstring& installDir, const std::vector<std::wstring>& files);

// DisplayVersion and EstimatedSize, which follow the product whenever a run writes it.
void WriteProductDetails();

// InstallDate, NoModify and NoRepair, written with the entry.
void WriteEntryDetails();
