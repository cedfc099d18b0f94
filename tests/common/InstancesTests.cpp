// The snapshot in front of the WMI process list: WMI is asked only when a process named like
// the product runs, or when the snapshot cannot tell.
#include "FakeProcesses.h"

#include <gtest/gtest.h>

#include "ModulePath.h"

namespace {

// Counts the walks that reach the full list.
class CountingList final : public ProcessList {
public:
    FakeProcessList processes;
    int walks = 0;
    std::unique_ptr<ProcessWalk> StartWalk() override
    {
        ++walks;
        return processes.StartWalk();
    }
};

NamePresence probeAnswer;
NamePresence ScriptedProbe(const wchar_t*) { return probeAnswer; }

std::wstring OwnFileName()
{
    const std::wstring path = OwnExePath();
    return path.substr(path.find_last_of(L'\\') + 1);
}

}  // namespace

TEST(PresenceFilteredList, AsksTheFullListOnlyWhenTheSnapshotDoesNotRuleTheProductOut)
{
    const struct {
        const char* name;
        NamePresence presence;
        int walks;
        int count;
    } cases[] = {
        {"no process of the name: an empty walk, no query", NamePresence::None, 0, 0},
        {"a process of the name: the query counts it", NamePresence::Some, 1, 1},
        {"the snapshot failed: the query decides", NamePresence::Unknown, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingList full;
        full.processes.processes = {Copy(L"C:\\Elsewhere\\Lumek.exe")};
        probeAnswer = c.presence;
        PresenceFilteredList filtered(full, &ScriptedProbe);
        EXPECT_EQ(CountOtherInstances(filtered, L"C:\\Program Files\\Lumek\\Lumek.exe"), c.count);
        EXPECT_EQ(full.walks, c.walks);
    }
}

TEST(ProcessNamePresence, SeesThisProgramAndNoProgramOfAnUnusedName)
{
    EXPECT_EQ(ProcessNamePresence(OwnFileName().c_str()), NamePresence::Some);
    EXPECT_EQ(ProcessNamePresence(L"no-such-program-7f3a.exe"), NamePresence::None);
}
