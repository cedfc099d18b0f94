// The claim by which one copy of the product runs per session, against real named objects
// held the ways another copy or another program can hold the name.
#include <gtest/gtest.h>

#include "Support.h"
#include "UniqueHandle.h"

namespace {

const wchar_t ClaimName[] = L"Local\\LumekTests.SessionClaim";

enum class Holder { Nobody, AnotherCopy, CopyWithOtherRights, OtherKindOfObject };

// An empty access list lets no one open the mutex, as one made by an elevated copy is closed
// to a copy without those rights.
UniqueKernelObject MutexNoOneMayOpen()
{
    ACL acl;
    SECURITY_DESCRIPTOR descriptor;
    InitializeAcl(&acl, sizeof(acl), ACL_REVISION);
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    return UniqueKernelObject(CreateMutexW(&attributes, FALSE, ClaimName));
}

UniqueKernelObject Hold(Holder holder)
{
    switch (holder) {
    case Holder::Nobody:
        return UniqueKernelObject();
    case Holder::AnotherCopy:
        return UniqueKernelObject(CreateMutexW(nullptr, FALSE, ClaimName));
    case Holder::CopyWithOtherRights:
        return MutexNoOneMayOpen();
    case Holder::OtherKindOfObject:
        return UniqueKernelObject(CreateEventW(nullptr, FALSE, FALSE, ClaimName));
    }
    return UniqueKernelObject();
}

TEST(SessionClaim, ASecondCopyStandsDownAndTheClaimIsFreeOnceLetGo)
{
    const struct {
        const char* name;
        Holder holder;
        bool anotherCopy;
    } cases[] = {
        {"nobody holds it", Holder::Nobody, false},
        {"another copy holds it", Holder::AnotherCopy, true},
        {"a copy that this one may not open holds it", Holder::CopyWithOtherRights, true},
        // No copy can hold the claim then: this one runs rather than never.
        {"another kind of object has the name", Holder::OtherKindOfObject, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueKernelObject held = Hold(c.holder);
        ASSERT_EQ(static_cast<bool>(held), c.holder != Holder::Nobody);
        UniqueKernelObject claim;
        EXPECT_EQ(AnotherCopyRuns(ClaimName, claim), c.anotherCopy);
        claim.Reset();
        held.Reset();

        UniqueKernelObject next;
        EXPECT_FALSE(AnotherCopyRuns(ClaimName, next)) << "the name is free again";
        EXPECT_TRUE(next) << "the next copy holds the claim";
    }
}

}  // namespace
