// The orbs of the secondary taskbars: which records go and which taskbars are new when the
// taskbars are looked for again.
#include <gtest/gtest.h>

#include <vector>

#include "TaskbarOrbs.h"

namespace {

// The handles are plain integers that are never used as windows, only compared.
HWND Window(UINT_PTR n)
{
    return reinterpret_cast<HWND>(n);
}

// Records builds the records of taskbars already taken over, carrying only each taskbar and its
// Start button and leaving the other fields at their defaults.
std::vector<TaskbarOrb> Records(const std::vector<FoundTaskbar>& taskbars)
{
    std::vector<TaskbarOrb> orbs(taskbars.size());
    for (size_t n = 0; n < taskbars.size(); ++n) {
        orbs[n].Taskbar = taskbars[n].Taskbar;
        orbs[n].StartButton = taskbars[n].StartButton;
    }
    return orbs;
}

TEST(SecondaryTaskbars, RecordsGoWithTheirTaskbarsAndNewTaskbarsAreTakenOver)
{
    const FoundTaskbar left{Window(0x10), Window(0x11)};
    const FoundTaskbar right{Window(0x20), Window(0x21)};
    const FoundTaskbar third{Window(0x30), Window(0x31)};
    // The shell restarted its right taskbar's Start button under the same taskbar.
    const FoundTaskbar rightNewButton{Window(0x20), Window(0x22)};
    // gone lists indexes into had, expected from the highest down (as {2, 1, 0} shows). added
    // lists the taskbars of the found entries that match no record, in found order.
    const struct {
        const char* name;
        std::vector<FoundTaskbar> had;
        std::vector<FoundTaskbar> found;
        std::vector<size_t> gone;
        std::vector<HWND> added;
    } cases[] = {
        {"none before, none now", {}, {}, {}, {}},
        {"a monitor plugged in", {}, {left}, {}, {left.Taskbar}},
        {"nothing changed", {left, right}, {left, right}, {}, {}},
        {"the right monitor unplugged", {left, right}, {left}, {1}, {}},
        {"taskbars on all displays turned off", {left, right, third}, {}, {2, 1, 0}, {}},
        {"one gone, another new", {left, right}, {right, third}, {0}, {third.Taskbar}},
        {"another Start button", {left, right}, {left, rightNewButton}, {1},
         {rightNewButton.Taskbar}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TaskbarChange change = CompareTaskbars(Records(c.had), c.found);
        EXPECT_EQ(change.Gone, c.gone);
        std::vector<HWND> added;
        for (const FoundTaskbar& f : change.New)
            added.push_back(f.Taskbar);
        EXPECT_EQ(added, c.added);
    }
}

}  // namespace
