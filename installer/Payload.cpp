#include "Payload.h"

#include "UniqueHandle.h"
#include "modFile.h"
#include "SetupState.h"

#include <cwctype>

namespace {

// A target held open by another program (a virus scanner, a copy that just ended) is
// usually free again within a few seconds.
const int ExtractionTries = 4;
const DWORD ExtractionPauseMilliseconds = 1000;

struct PayloadBytes {
    const void* bytes;
    DWORD size;
};

bool FindPayload(const std::wstring& name, const std::wstring& type, PayloadBytes& payload)
{
    const HRSRC found = FindResourceW(nullptr, name.c_str(), type.c_str());
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    payload.bytes = loaded ? LockResource(loaded) : nullptr;
    payload.size = found ? SizeofResource(nullptr, found) : 0;
    return payload.bytes != nullptr;
}

DWORD WriteWholeFile(const wchar_t* path, const PayloadBytes& payload)
{
    const UniqueFile file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.Get(), payload.bytes, payload.size, &written, nullptr)
        || !FlushFileBuffers(file.Get()))
        return GetLastError();
    return written == payload.size ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// The errors of a file that another program holds, which may clear up by themselves.
bool MayClearUp(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
        || error == ERROR_ACCESS_DENIED;
}

// The system's own text for the error, without its line end; its number where it has none.
std::wstring SystemErrorText(DWORD error)
{
    wchar_t text[512];
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text / sizeof text[0], nullptr);
    while (length > 0 && iswspace(text[length - 1]))
        --length;
    if (length > 0)
        return std::wstring(text, length);
    std::wstring number;
    do
        number.insert(number.begin(), static_cast<wchar_t>(L'0' + error % 10));
    while ((error /= 10) != 0);
    return L"Error " + number + L".";
}

}  // namespace

std::wstring WriteFailureMessage(const std::wstring& target, DWORD error)
{
    std::wstring message =
        L"Lumek Setup could not write the file\n\n" + target + L"\n\n" + SystemErrorText(error);
    if (MayClearUp(error))
        message += L"\n\nClose the programs that may use it and run Lumek Setup again.";
    return message;
}

DWORD WritePayloadFile(const std::wstring& target, const std::wstring& name,
                       const std::wstring& type)
{
    PayloadBytes payload;
    if (!FindPayload(name, type, payload))
        return ERROR_RESOURCE_NAME_NOT_FOUND;
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    wchar_t temporary[MAX_PATH];
    if (!GetTempFileNameW(folder.c_str(), L"lmk", 0, temporary))
        return GetLastError();
    DWORD error = WriteWholeFile(temporary, payload);
    if (error == ERROR_SUCCESS
        && !MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileW(temporary);
    return error;
}

bool ExtractPayload(const PayloadEntry& payload)
{
    const std::wstring target = Setup.InstallDir + payload.Folder + payload.Name;
    DWORD error = WritePayloadFile(target, payload.Name, payload.Type);
    for (int tries = 1; tries < ExtractionTries && MayClearUp(error); ++tries) {
        Sleep(ExtractionPauseMilliseconds);
        error = WritePayloadFile(target, payload.Name, payload.Type);
    }
    if (error == ERROR_SUCCESS)
        return true;
    ShowSetupError(WriteFailureMessage(target, error));
    return false;
}

Extraction ExtractPayloadIfMissing(const PayloadEntry& payload)
{
    if (FileExists(Setup.InstallDir + payload.Name))
        return Extraction::Kept;
    return ExtractPayload(payload) ? Extraction::Written : Extraction::Failed;
}

bool ExtractMissingResources()
{
    for (const std::wstring& name : Setup.ResourceNames) {
        const PayloadEntry image{name.c_str(), ImagePayload.Type, ImagePayload.Folder};
        if (!FileExists(Setup.InstallDir + image.Folder + name) && !ExtractPayload(image))
            return false;
    }
    return true;
}
