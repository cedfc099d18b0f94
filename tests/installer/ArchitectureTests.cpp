// Which installed file counts as built for another machine, and the PE machine reader on real
// files: the build's 32-bit and 64-bit binaries, an image, and executables cut short or defaced.
#include "Architecture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

constexpr WORD I386 = IMAGE_FILE_MACHINE_I386;
constexpr WORD Amd64 = IMAGE_FILE_MACHINE_AMD64;
constexpr WORD Arm64 = IMAGE_FILE_MACHINE_ARM64;
constexpr WORD Unknown = IMAGE_FILE_MACHINE_UNKNOWN;

// installed is the machine read from an installed file; carried is the machine of the build that
// the installer carries.
struct MachinePair {
    const char* what;
    WORD installed;
    WORD carried;
    bool other;
};

TEST(OtherArchitecture, IsAReadableMachineThatIsNotTheCarriedBuilds)
{
    const MachinePair pairs[] = {
        {"32-bit where the 32-bit build belongs", I386, I386, false},
        {"64-bit where the 64-bit build belongs", Amd64, Amd64, false},
        {"32-bit where the 64-bit build belongs", I386, Amd64, true},
        {"64-bit where the 32-bit build belongs", Amd64, I386, true},
        {"a machine of neither build", Arm64, Amd64, true},
        {"no readable machine: left to the version", Unknown, Amd64, false},
    };
    // Any readable machine other than the carried one counts, including a machine of neither
    // build. Unknown never counts, so an unreadable header leaves the decision to the version.
    for (const MachinePair& pair : pairs)
        EXPECT_EQ(IsOtherArchitecture(pair.installed, pair.carried), pair.other) << pair.what;
}

std::wstring Bin(const char* variable, const wchar_t* name)
{
    // BuildFolder turns the runner's Linux folder into its Wine drive path.
    return BuildFolder(variable) + L"\\" + name;
}

struct MachineCase {
    const wchar_t* file;
    const char* folder;
    WORD machine;
};

TEST(PeMachine, IsReadFromTheHeaderOfEachBuildsBinaries)
{
    const MachineCase cases[] = {
        {L"Lumek.exe", "LUMEK_BIN", I386},
        {L"StartHook.dll", "LUMEK_BIN", I386},
        {L"LumekSetup.exe", "LUMEK_BIN", I386},
        {L"Lumek.exe", "LUMEK_BIN64", Amd64},
        {L"StartHook.dll", "LUMEK_BIN64", Amd64},
    };
    for (const MachineCase& c : cases) {
        const std::wstring path = Bin(c.folder, c.file);
        EXPECT_EQ(ReadPeMachine(path), c.machine) << std::string(path.begin(), path.end());
    }
}

// Bytes that are no PE header, each at an offset of a real executable.
struct DefacedCase {
    // A case keeps the first keptBytes of the real executable, then writes bytes over it at
    // offset; empty bytes leave only the cut.
    const char* what;
    size_t keptBytes;
    size_t offset;
    std::string bytes;
};

TEST(PeMachine, IsUnknownForWhatIsNoReadablePeFile)
{
    ScratchFolder folder{L"lumek pe machine"};
    const std::string real = ReadBytes(Bin("LUMEK_BIN", L"Lumek.exe"));
    ASSERT_GT(real.size(), 1024u);
    // This is the real file's e_lfanew, the offset of its PE signature, so that the cases can aim
    // at the header.
    const LONG header = *reinterpret_cast<const LONG*>(&real[offsetof(IMAGE_DOS_HEADER, e_lfanew)]);
    // Cut at header + 5, the four signature bytes and one byte of the two-byte machine field
    // remain, so the field is incomplete. The last two cases set the offset to the largest and to
    // the smallest LONG.
    const DefacedCase cases[] = {
        {"empty", 0, 0, ""},
        {"cut inside the DOS header", 32, 0, ""},
        {"cut before the machine field", static_cast<size_t>(header) + 5, 0, ""},
        {"no MZ", real.size(), 0, "ZM"},
        {"no PE signature", real.size(), static_cast<size_t>(header), "PX"},
        {"header offset past the end", real.size(), offsetof(IMAGE_DOS_HEADER, e_lfanew),
         std::string("\xff\xff\xff\x7f", 4)},
        {"negative header offset", real.size(), offsetof(IMAGE_DOS_HEADER, e_lfanew),
         std::string("\x00\x00\x00\x80", 4)},
    };
    for (const DefacedCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = real.substr(0, c.keptBytes);
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        // One path serves every case; WriteBytes replaces the whole file each time.
        const std::wstring path = folder / L"defaced.exe";
        ASSERT_TRUE(WriteBytes(path, bytes));
        EXPECT_EQ(ReadPeMachine(path), Unknown);
    }
    // Besides the defaced files, a real image, a missing file and the folder itself must all give
    // Unknown.
    EXPECT_EQ(ReadPeMachine(WindowsPathOf(LUMEK_FLAG_PNG)), Unknown);
    EXPECT_EQ(ReadPeMachine(folder / L"absent.exe"), Unknown);
    EXPECT_EQ(ReadPeMachine(folder.Path()), Unknown) << "a folder";
}

}  // namespace
