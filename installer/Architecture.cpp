#include "Architecture.h"

#include "UniqueHandle.h"

namespace {

// The part of the NT headers that names the machine, at the offset the DOS header gives.
struct PeSignatureAndFileHeader {
    DWORD Signature;
    IMAGE_FILE_HEADER FileHeader;
};

bool ReadAt(HANDLE file, LONG offset, void* buffer, DWORD size)
{
    LARGE_INTEGER position;
    position.QuadPart = offset;
    DWORD read = 0;
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN)
        && ReadFile(file, buffer, size, &read, nullptr) && read == size;
}

}  // namespace

// Looked up at run time: Windows XP before its second service pack has no IsWow64Process,
// and there is no 64-bit Windows of that age.
bool RunsOn64BitWindows()
{
    using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

const ProductBuild& BuildFor(bool windows64)
{
    return windows64 ? Build64 : Build32;
}

WORD ReadPeMachine(const std::wstring& path)
{
    const UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    IMAGE_DOS_HEADER dos;
    PeSignatureAndFileHeader nt;
    if (!file || !ReadAt(file.Get(), 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE
        || !ReadAt(file.Get(), dos.e_lfanew, &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE)
        return IMAGE_FILE_MACHINE_UNKNOWN;
    return nt.FileHeader.Machine;
}

bool IsOtherArchitecture(WORD installedMachine, WORD carriedMachine)
{
    return installedMachine != IMAGE_FILE_MACHINE_UNKNOWN && installedMachine != carriedMachine;
}
