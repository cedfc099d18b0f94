#pragma once
// The payloads carried as resources of the running executable, and their extraction into
// SetupState.InstallDir. Payloads are found by type and name regardless of letter case; the
// file on disk takes the name as the caller gives it.
#include <windows.h>

#include <string>

#include "Layout.h"

// One attempt: writes the payload to a temporary file beside target, then moves it over
// target, so target is either untouched or exactly the payload, and no temporary file
// remains. ERROR_SUCCESS, or the error that stopped it.
DWORD WritePayloadFile(const std::wstring& target, const std::wstring& name,
                       const std::wstring& type);

// The message for a file that could not be written: the file, the cause as the system words
// it, and, where another program may hold the file, the advice to close it.
std::wstring WriteFailureMessage(const std::wstring& target, DWORD error);

// Writes the payload to InstallDir + its folder + its name, trying again while another program
// holds the file. When it cannot be written the error is shown and the result is false: the
// run must then end.
bool ExtractPayload(const PayloadEntry& payload);

enum class Extraction { Written, Kept, Failed };
// Extracts the payload only when InstallDir + its folder + its name does not exist.
Extraction ExtractPayloadIfMissing(const PayloadEntry& payload);

// Extracts the payload only when InstallDir + its folder + its name does not hold exactly the
// payload's bytes already: a file in use elsewhere (a hook library that the shell has not let go
// of yet) need not be replaced by the same bytes.
Extraction ExtractPayloadIfDifferent(const PayloadEntry& payload);

// Extracts each of SetupState.ResourceNames missing from the resources folder, in order;
// false at the first one that cannot be written.
bool ExtractMissingResources();
