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

}  // namespace
