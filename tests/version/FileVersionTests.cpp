/*
 * Checks how a file's version and company name are read: from fixture executables, from files that
 * have no version data, and from raw blocks passed straight to ScanFileVersion. It also checks
 * that a version.dll planted beside a program is not loaded. The block tests place each block
 * flush against a no-access page, so a read past its end crashes instead of passing unnoticed.
 * Crafted cases pin the scan's rules one at a time. A seeded fuzz loop then compares the scan with
 * a plain reference written in 1-based positions.
 */
#include "FileVersion.h"
#include "ModulePath.h"
#include "ScratchFolder.h"
#include "UniqueHandle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Fixtures lie in a folder beside the test executable's own directory, reached through "..".
std::wstring Fixture(const std::wstring& name)
{
    return OwnDirectory() + L"\\..\\fixtures\\" + name;
}

struct FileCase {
    std::wstring file;
    std::wstring fileVersion;
    std::wstring companyName;
};

TEST(ReadFileVersion, ReadsRealExecutablesAndOtherFiles)
{
    const ScratchFolder folder(L"lumek version files");
    const std::wstring textFile = folder / L"FileVersion.txt";
    {
        const UniqueFile file(CreateFileW(textFile.c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        // The key and a version written as plain text in a file with no version resource; both
        // readers must still return empty.
        const char text[] = "FileVersion 2.50.4711\r\n";
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), text, sizeof(text) - 1, &written, nullptr));
    }
    const FileCase cases[] = {
        {Fixture(L"VersionStandard.exe"), L"2.50.4711", L"Lumek Test Publisher"},
        // Comments, in a table found through the translation, precede FileVersion.
        {Fixture(L"VersionCommentsFirst.exe"), L"2.5.7", L"Other Table Publisher"},
        // "OldFileVersion" comes first and, being of even length, has no alignment unit.
        {Fixture(L"VersionEvenKey.exe"), L"0.99", L""},
        {Fixture(L"VersionNoFileVersion.exe"), L"FileVersion", L""},
        {Fixture(L"VersionEmptyValue.exe"), L"", L""},
        {Fixture(L"VersionNone.exe"), L"", L""},
        {Fixture(L"LumekOtherVersion.exe"), L"1.00.1024", L"Lumek Software"},
        {Fixture(L"LumekSameVersion.exe"), LUMEK_VERSION_TEXT, LUMEK_COMPANY_NAME},
        // Read as written, letter case included.
        {Fixture(L"VersionLowerCase.exe"), L"1.00.1025-beta", LUMEK_COMPANY_NAME},
        {Fixture(L"VersionUpperCase.exe"), L"1.00.1025-BETA", LUMEK_COMPANY_NAME},
        {textFile, L"", L""},
        {folder / L"Missing.exe", L"", L""},
    };
    for (const FileCase& test : cases) {
        // Names the file in any failure, since one loop covers every case.
        SCOPED_TRACE(::testing::Message() << test.file);
        EXPECT_EQ(ReadFileVersion(test.file), test.fileVersion);
        EXPECT_EQ(ReadCompanyName(test.file), test.companyName);
    }
}

// Runs a program and returns its exit code, or -1 when it cannot be run or does not end.
DWORD RunToEnd(const std::wstring& program, const std::wstring& arguments)
{
    // The program is quoted so that a path with spaces stays one argument; CreateProcessW needs a
    // writable buffer, hence &commandLine[0].
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started))
        return static_cast<DWORD>(-1);
    // Owning both handles closes them on every return below.
    const UniqueKernelObject process(started.hProcess);
    const UniqueKernelObject thread(started.hThread);
    DWORD exitCode = static_cast<DWORD>(-1);
    // A minute bounds a hung child: it is terminated, and the same -1 as a failed start is
    // returned.
    if (WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), exitCode);
        return exitCode;
    }
    GetExitCodeProcess(process.Get(), &exitCode);
    return exitCode;
}

// Makes Wine prefer a version.dll beside a program over its own, as Windows does, for the
// programs this process starts while it lives.
class PreferPlantedVersionDll {
public:
    PreferPlantedVersionDll()
    {
        wchar_t old[1024] = L"";
        hadOld_ = GetEnvironmentVariableW(L"WINEDLLOVERRIDES", old, 1024) != 0;
        old_ = old;
        // Adds to any existing overrides instead of replacing them: "a=b" becomes
        // "a=b;version=n,b".
        const std::wstring overrides = (old_.empty() ? L"" : old_ + L";") + L"version=n,b";
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides.c_str());
    }
    ~PreferPlantedVersionDll()
    {
        // Restores the earlier value, or deletes the variable when there was none, so that later
        // tests run unchanged.
        SetEnvironmentVariableW(L"WINEDLLOVERRIDES", hadOld_ ? old_.c_str() : nullptr);
    }

private:
    bool hadOld_ = false;
    std::wstring old_;
};

TEST(ReadFileVersion, NeverLoadsAVersionDllPlantedBesideTheProgram)
{
    const ScratchFolder folder(L"lumek planted version");
    const std::wstring probe = folder / L"VersionProbe.exe";
    ASSERT_TRUE(CopyFileW(Fixture(L"VersionProbe.exe").c_str(), probe.c_str(), TRUE));
    ASSERT_TRUE(CopyFileW(Fixture(L"FakeVersion.dll").c_str(), (folder / L"version.dll").c_str(),
                          TRUE));
    // Set after the copies and before the runs; the children, started with a null environment,
    // inherit it.
    const PreferPlantedVersionDll planted;
    // This run checks that the plant is taken under these settings, so that the 0 of the plain run
    // below means something.
    EXPECT_EQ(RunToEnd(probe, L"load-by-name"), 2u)
        << "a program loading version.dll by name takes the planted copy";
    EXPECT_EQ(RunToEnd(probe, L""), 0u);
}

// Text with '|' standing for a NUL code unit.
std::wstring Units(const wchar_t* text)
{
    // NULs are put in after construction, because a literal with NULs in it would be cut at the
    // first one by the const wchar_t* constructor.
    std::wstring units = text;
    for (wchar_t& unit : units)
        if (unit == L'|')
            unit = L'\0';
    return units;
}

// A block placed at the very end of readable memory, so that reading past it crashes.
class GuardedBlock {
public:
    GuardedBlock()
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        pageSize_ = system.dwPageSize;
        // Both pages are committed; the second is turned no-access just below, and the guard
        // exists only if that succeeds.
        base_ = static_cast<char*>(
            VirtualAlloc(nullptr, 2 * pageSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD oldProtection = 0;
        guarded_ = base_ && VirtualProtect(base_ + pageSize_, pageSize_, PAGE_NOACCESS,
                                           &oldProtection);
    }
    ~GuardedBlock()
    {
        if (base_)
            VirtualFree(base_, 0, MEM_RELEASE);
    }
    bool Ready() const { return guarded_; }

    std::wstring Scan(const std::wstring& block) const
    {
        // The block's last unit ends exactly where the guard page begins. An empty block points at
        // the guard with size zero, so the scan must read nothing at all.
        wchar_t* units = reinterpret_cast<wchar_t*>(base_ + pageSize_) - block.size();
        block.copy(units, block.size());
        return ScanFileVersion(units, block.size());
    }

private:
    size_t pageSize_ = 0;
    char* base_ = nullptr;
    bool guarded_ = false;
};

TEST(ScanFileVersion, ReadsCraftedBlocks)
{
    const struct {
        const char* what;
        std::wstring block;
        std::wstring expected;
    } cases[] = {
        {"the usual entry with its alignment unit", Units(L"FileVersion||2.50.4711|"), L"2.50.4711"},
        {"an entry without alignment unit", Units(L"FileVersion|1.0|"), L"1.0"},
        {"only one alignment unit is skipped", Units(L"FileVersion|||1.0|"), L""},
        {"a value made of its NUL alone", Units(L"FileVersion|||ProductVersion"), L""},
        {"a key with no NUL after it", Units(L"xxFileVersion"), L"FileVersion"},
        {"a key followed by one unit only", Units(L"FileVersion|"), L"FileVersion"},
        {"a value with no NUL after it", Units(L"FileVersion||1.0   "), L"FileVersion"},
        {"a value ending at the very end", Units(L"FileVersion||1.0|"), L"1.0"},
        {"the first occurrence wins, inside another value",
         Units(L"Comments|see FileVersion|9.9||FileVersion||1.0|"), L"9.9"},
        {"an absent key", Units(L"ProductVersion||1.0|"), L"FileVersion"},
        {"letter case counts", Units(L"fileversion||1.0|"), L"FileVersion"},
        {"an empty block", L"", L"FileVersion"},
    };
    // One guarded allocation serves every case; each Scan overwrites the tail of the first page.
    const GuardedBlock memory;
    ASSERT_TRUE(memory.Ready());
    for (const auto& test : cases)
        EXPECT_EQ(memory.Scan(test.block), test.expected) << test.what;
}

// The scan as described in words, in 1-based positions: the reference for the fuzz test.
size_t InStr(size_t start, const std::wstring& text, const std::wstring& what)
{
    // Tries each 1-based position from start while a full match still fits, and returns the first
    // match or 0. For example, InStr(1, L"abc", L"c") tries positions 1 to 3 and returns 3.
    for (size_t at = start; at + what.size() <= text.size() + 1; ++at)
        if (text.compare(at - 1, what.size(), what) == 0)
            return at;
    return 0;
}

std::wstring ReferenceScan(const std::wstring& buffer)
{
    const std::wstring key = L"FileVersion";
    size_t pos = InStr(1, buffer, key);
    if (pos == 0)
        return key;
    // Steps over the key and the unit after it without checking that unit, then over one more NUL
    // if there is one. Trace for "FileVersion||2.50.4711|": pos goes from 1 to 13, unit 13 is NUL
    // so pos becomes 14, and the next NUL is at 23, which gives substr(13, 9) = "2.50.4711".
    pos += key.size() + 1;
    if (pos <= buffer.size() && buffer[pos - 1] == L'\0')
        pos += 1;
    const size_t end = InStr(pos, buffer, std::wstring(1, L'\0'));
    // An absent key or a value with no NUL after it returns the key itself, as the crafted cases
    // expect.
    if (end == 0)
        return key;
    return buffer.substr(pos - 1, end - pos);
}

// Random blocks rich in pieces of the key and in NULs, so that most reach every branch.
std::wstring RandomBlock(std::mt19937& random)
{
    const std::wstring key = L"FileVersion";
    const std::wstring letters = L"0123456789. Fiv";
    // Lengths run from 0 to 300, the empty block included.
    const size_t length = random() % 301;
    std::wstring block;
    while (block.size() < length) {
        switch (random() % 4) {
        case 0:
            block += key;
            break;
        case 1: {
            const size_t from = random() % key.size();
            block += key.substr(from, 1 + random() % (key.size() - from));
            break;
        }
        case 2:
            block.append(1 + random() % 3, L'\0');
            break;
        default:
            block += letters[random() % letters.size()];
        }
    }
    // Truncation can cut the last piece, so blocks can end inside the key or inside a value.
    block.resize(length);
    return block;
}

TEST(ScanFileVersion, AgreesWithTheReferenceOnRandomBlocksAndStaysInside)
{
    const GuardedBlock memory;
    ASSERT_TRUE(memory.Ready());
    // A fixed seed makes a failing round reproducible; ASSERT stops at the first disagreement and
    // reports its round.
    std::mt19937 random(20250601);
    for (int round = 0; round < 20000; ++round) {
        const std::wstring block = RandomBlock(random);
        ASSERT_EQ(memory.Scan(block), ReferenceScan(block)) << "round " << round;
    }
}

}  // namespace
