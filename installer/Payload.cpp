#include "Payload.h"

#include "UniqueHandle.h"
#include "modFile.h"
#include "SetupState.h"

#include <cwctype>
#include <string>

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

// True when the file holds exactly the payload's bytes. It is opened for reading alongside
// whoever has it loaded: a library that the shell still holds can be read, never replaced.
bool HoldsPayload(const std::wstring& path, const PayloadBytes& payload)
{
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart != payload.size)
        return false;
    std::string bytes(payload.size, '\0');
    DWORD read = 0;
    return ReadFile(file.Get(), &bytes[0], payload.size, &read, nullptr) && read == payload.size
        && bytes.compare(0, read, static_cast<const char*>(payload.bytes), payload.size) == 0;
}

// Tries other names when one is taken, by another run or by whatever else is in the folder.
const UINT TemporaryNameTries = 64;

// Creates a temporary file of a fresh name in the folder. CREATE_NEW fails on a name that
// exists, a link included, so the payload is never written through a file or a link that
// another program put there first.
UniqueFile CreateTemporaryFile(const std::wstring& folder, std::wstring& path)
{
    // A number of its own: with 0, GetTempFileNameW would create the file itself, and opening
    // that name again would follow whatever replaced it in between.
    const UINT first = GetTickCount() ^ GetCurrentProcessId();
    for (UINT attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        wchar_t name[MAX_PATH];
        if (!GetTempFileNameW(folder.c_str(), L"lmk", (first + attempt) % 0xFFFF + 1, name))
            return UniqueFile();
        UniqueFile file(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        const DWORD error = GetLastError();
        if (file || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
            path = name;
            return file;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return UniqueFile();
}

// A write may take fewer bytes than it was given (Wine's does when the disk fills up): the
// rest is written on, so that the write that cannot go on tells why.
DWORD WriteWholeFile(const UniqueFile& file, const PayloadBytes& payload)
{
    const char* bytes = static_cast<const char*>(payload.bytes);
    for (DWORD done = 0, written = 0; done < payload.size; done += written) {
        if (!WriteFile(file.Get(), bytes + done, payload.size - done, &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
    }
    return FlushFileBuffers(file.Get()) ? ERROR_SUCCESS : GetLastError();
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
    std::wstring message = LUMEK_SETUP_NAME L" could not write the file\n\n" + target + L"\n\n"
        + SystemErrorText(error);
    if (MayClearUp(error))
        message += L"\n\nClose the programs that may use it and run " LUMEK_SETUP_NAME L" again.";
    return message;
}

DWORD WritePayloadFile(const std::wstring& target, const std::wstring& name,
                       const std::wstring& type)
{
    PayloadBytes payload;
    if (!FindPayload(name, type, payload))
        return ERROR_RESOURCE_NAME_NOT_FOUND;
    const std::wstring folder = target.substr(0, target.find_last_of(L'\\') + 1);
    std::wstring temporary;
    UniqueFile file = CreateTemporaryFile(folder, temporary);
    if (!file)
        return GetLastError();
    DWORD error = WriteWholeFile(file, payload);
    // Closed before the move, which would otherwise find it in use.
    file.Reset();
    if (error == ERROR_SUCCESS
        && !MoveFileExW(temporary.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error != ERROR_SUCCESS)
        DeleteFileW(temporary.c_str());
    return error;
}

bool ExtractPayload(const PayloadEntry& payload)
{
    const std::wstring target = InstalledPath(payload);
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
    if (FileExists(InstalledPath(payload)))
        return Extraction::Kept;
    return ExtractPayload(payload) ? Extraction::Written : Extraction::Failed;
}

Extraction ExtractPayloadIfDifferent(const PayloadEntry& payload)
{
    PayloadBytes bytes;
    if (FindPayload(payload.Name, payload.Type, bytes) && HoldsPayload(InstalledPath(payload), bytes))
        return Extraction::Kept;
    return ExtractPayload(payload) ? Extraction::Written : Extraction::Failed;
}

bool ExtractMissingResources()
{
    for (const std::wstring& name : Setup.ResourceNames)
        if (ExtractPayloadIfMissing({name.c_str(), ImagePayload.Type, ImagePayload.Folder})
            == Extraction::Failed)
            return false;
    return true;
}
