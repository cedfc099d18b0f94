// Which installed product counts as the carried one, and the PE machine reader on real files:
// the build's 32-bit and 64-bit binaries, an image, and executables cut short or defaced.
#include "Architecture.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

const wchar_t Carried[] = L"1.00.1025";
constexpr WORD I386 = IMAGE_FILE_MACHINE_I386;
constexpr WORD Amd64 = IMAGE_FILE_MACHINE_AMD64;
constexpr WORD Unknown = IMAGE_FILE_MACHINE_UNKNOWN;

struct CarriedCase {
    const char* what;
    const wchar_t* installedVersion;
    WORD installedMachine;
    WORD carriedMachine;
    bool carried;
};

void PrintTo(const CarriedCase& c, std::ostream* out) { *out << c.what; }

class CarriedProduct : public testing::TestWithParam<CarriedCase> {};

TEST_P(CarriedProduct, IsTheSameVersionTextForTheSameMachine)
{
    const CarriedCase& c = GetParam();
    EXPECT_EQ(IsCarriedProduct(c.installedVersion, c.installedMachine, Carried, c.carriedMachine),
              c.carried);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CarriedProduct,
    testing::Values(
        CarriedCase{"the same version and machine", Carried, I386, I386, true},
        CarriedCase{"the same version, 64-bit on 64-bit Windows", Carried, Amd64, Amd64, true},
        CarriedCase{"a 32-bit product where the 64-bit one belongs", Carried, I386, Amd64, false},
        CarriedCase{"a 64-bit product where the 32-bit one belongs", Carried, Amd64, I386, false},
        CarriedCase{"a machine that cannot be read leaves it to the version", Carried, Unknown,
                    Amd64, true},
        CarriedCase{"another version of the same machine", L"1.00.1024", I386, I386, false},
        CarriedCase{"a version differing only in letter case", L"1.00.1025A", I386, I386, false},
        CarriedCase{"no version at all", L"", Unknown, I386, false}));

std::wstring Bin(const char* variable, const wchar_t* name)
{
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
    const LONG header = *reinterpret_cast<const LONG*>(&real[offsetof(IMAGE_DOS_HEADER, e_lfanew)]);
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
        const std::wstring path = folder / L"defaced.exe";
        ASSERT_TRUE(WriteBytes(path, bytes));
        EXPECT_EQ(ReadPeMachine(path), Unknown);
    }
    EXPECT_EQ(ReadPeMachine(WindowsPathOf(LUMEK_FLAG_PNG)), Unknown);
    EXPECT_EQ(ReadPeMachine(folder / L"absent.exe"), Unknown);
    EXPECT_EQ(ReadPeMachine(folder.Path()), Unknown) << "a folder";
}

}  // namespace
