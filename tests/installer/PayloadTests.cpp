// Extraction of the payloads that this test program carries as resources (the same image
// that the installer carries, under the same type and name) into a real folder.
#include "Payload.h"
#include "ScratchFolder.h"
#include "SetupState.h"

#include <gtest/gtest.h>

namespace {

std::string CarriedImage() { return ReadBytes(WindowsPathOf(LUMEK_FLAG_PNG)); }

class PayloadExtraction : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(CarriedImage().empty());
        ::Setup.InstallDir = folder.Path();
        ::Setup.ResourceNames = {L"Flag.png"};
        ASSERT_TRUE(CreateDirectoryW((folder.Path() + ImagePayload.Folder).c_str(), nullptr));
    }

    std::wstring Target(const std::wstring& name) const { return folder.Path() + name; }

    ScratchFolder folder{L"lumek payloads"};
};

TEST_F(PayloadExtraction, ALongerFileBecomesExactlyThePayloadUnderTheCallersName)
{
    const std::wstring target = Target(L"Resources\\Flag.png");
    ASSERT_TRUE(WriteBytes(target, CarriedImage() + std::string(5000, 'x')));

    ASSERT_TRUE(ExtractPayload({L"Flag.png", L"Resources", L"Resources\\"}));

    EXPECT_EQ(ReadBytes(target), CarriedImage());
    EXPECT_EQ(folder.Names(L"Resources\\"), std::vector<std::wstring>{L"Flag.png"});
}

TEST_F(PayloadExtraction, TypeAndNameMatchWhateverTheirLetterCase)
{
    ASSERT_TRUE(ExtractPayload({L"flag.PNG", L"resources", L""}));
    EXPECT_EQ(ReadBytes(Target(L"flag.PNG")), CarriedImage());
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"Resources", L"flag.PNG"}));
}

TEST_F(PayloadExtraction, MissingFilesAreWrittenAndPresentOnesKept)
{
    ASSERT_TRUE(ExtractMissingResources());
    EXPECT_EQ(ReadBytes(Target(L"Resources\\Flag.png")), CarriedImage());
    ASSERT_TRUE(WriteBytes(Target(L"Resources\\Flag.png"), "changed"));
    ASSERT_TRUE(ExtractMissingResources());
    EXPECT_EQ(ReadBytes(Target(L"Resources\\Flag.png")), "changed");

    EXPECT_EQ(ExtractPayloadIfMissing({L"Flag.png", L"RESOURCES", L""}), Extraction::Written);
    EXPECT_EQ(ReadBytes(Target(L"Flag.png")), CarriedImage());
    ASSERT_TRUE(WriteBytes(Target(L"Flag.png"), "changed"));
    EXPECT_EQ(ExtractPayloadIfMissing({L"Flag.png", L"RESOURCES", L""}), Extraction::Kept);
    EXPECT_EQ(ReadBytes(Target(L"Flag.png")), "changed");
}

// Only the file in the payload's own folder counts: one of the same name elsewhere in InstallDir
// neither keeps it from being written nor is written over.
TEST_F(PayloadExtraction, AMissingFileIsLookedForInThePayloadsOwnFolder)
{
    const PayloadEntry image{L"Flag.png", L"RESOURCES", L"Resources\\"};
    ASSERT_TRUE(WriteBytes(Target(L"Flag.png"), "beside"));
    EXPECT_EQ(ExtractPayloadIfMissing(image), Extraction::Written);
    EXPECT_EQ(ReadBytes(Target(L"Resources\\Flag.png")), CarriedImage());
    EXPECT_EQ(ReadBytes(Target(L"Flag.png")), "beside");

    ASSERT_TRUE(DeleteFileW(Target(L"Flag.png").c_str()));
    ASSERT_TRUE(WriteBytes(Target(L"Resources\\Flag.png"), "changed"));
    EXPECT_EQ(ExtractPayloadIfMissing(image), Extraction::Kept);
    EXPECT_EQ(ReadBytes(Target(L"Resources\\Flag.png")), "changed");
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"Resources"});
}

// Any other bytes are replaced; the payload's own are kept, even where another program holds
// the file so that it could not be replaced.
TEST_F(PayloadExtraction, OnlyAFileThatDiffersFromThePayloadIsWrittenAgain)
{
    const PayloadEntry image{L"Flag.png", L"Resources", L""};
    const std::wstring target = Target(L"Flag.png");
    std::string oneByteChanged = CarriedImage();
    oneByteChanged.back() ^= 1;
    for (const std::string& before :
         {CarriedImage().substr(1), CarriedImage() + "x", oneByteChanged}) {
        ASSERT_TRUE(WriteBytes(target, before));
        EXPECT_EQ(ExtractPayloadIfDifferent(image), Extraction::Written);
        EXPECT_EQ(ReadBytes(target), CarriedImage());
    }
    const UniqueFile held(CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_EQ(ExtractPayloadIfDifferent(image), Extraction::Kept);
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"Flag.png", L"Resources"}));
}

TEST_F(PayloadExtraction, ATargetHeldOpenKeepsItsBytesAndNoTemporaryFileRemains)
{
    const std::wstring target = Target(L"Flag.png");
    ASSERT_TRUE(WriteBytes(target, "old"));
    {
        const UniqueFile held(CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                          0, nullptr));
        ASSERT_TRUE(held);
        const DWORD error = WritePayloadFile(target, L"Flag.png", L"Resources");
        EXPECT_TRUE(error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) << error;
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(folder.Names(), (std::vector<std::wstring>{L"Flag.png", L"Resources"}));
}

TEST_F(PayloadExtraction, WhatCannotStartLeavesNothingBehind)
{
    EXPECT_EQ(WritePayloadFile(Target(L"Missing.bin"), L"Missing.bin", L"Resources"),
              static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_NE(WritePayloadFile(Target(L"NoFolder\\Flag.png"), L"Flag.png", L"Resources"),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{L"Resources"});
}

// The cause as the system words it (here, as Wine does), for every error; the advice to close
// other programs only for the errors of a file that another program holds.
TEST(WriteFailure, NamesTheFileAndTheCauseAndAdvisesOnlyWhereAnotherProgramMayHoldIt)
{
    const std::wstring target = L"C:\\Program Files\\Lumek\\KillMe.exe";
    const std::wstring advice = L"\n\nClose the programs that may use it and run Lumek Setup again.";
    const struct {
        const char* what;
        DWORD error;
        const wchar_t* cause;
        bool advised;
    } cases[] = {
        {"a full disk", ERROR_DISK_FULL, L"Disk full.", false},
        {"a full disk, as a handle reports it", ERROR_HANDLE_DISK_FULL, L"Disk full.", false},
        {"a missing folder", ERROR_PATH_NOT_FOUND, L"Path not found.", false},
        {"a payload that is not carried", ERROR_RESOURCE_NAME_NOT_FOUND,
         L"Resource name not found.", false},
        {"a file that another program holds", ERROR_SHARING_VIOLATION, L"Sharing violation.",
         true},
        {"a part of it locked", ERROR_LOCK_VIOLATION, L"Lock violation.", true},
        {"access denied", ERROR_ACCESS_DENIED, L"Access denied.", true},
    };
    const std::wstring head = L"Lumek Setup could not write the file\n\n" + target + L"\n\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WriteFailureMessage(target, c.error), head + c.cause + (c.advised ? advice : L""));
    }
    // An error the system has no text for is given by its number.
    EXPECT_EQ(WriteFailureMessage(target, 0x20001234), head + L"Error 536875572.");
}

}  // namespace
