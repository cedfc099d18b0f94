/*
 * Matches the secondary orbs' records against the taskbars found on one look; a record matches
 * only when both its taskbar and its Start button do, so a changed Start button counts as one gone
 * and one new.
 */
#include "TaskbarOrbs.h"

#include <algorithm>

std::vector<TaskbarOrb> SecondaryOrbs;

namespace {

bool SameTaskbar(const TaskbarOrb& orb, const FoundTaskbar& found)
{
    return orb.Taskbar == found.Taskbar && orb.StartButton == found.StartButton;
}

}  // namespace

TaskbarChange CompareTaskbars(const std::vector<TaskbarOrb>& orbs,
                              const std::vector<FoundTaskbar>& found)
{
    TaskbarChange change;
    // Counting down from the end leaves Gone highest first, so erasing in that order keeps the
    // indexes still to come valid.
    for (size_t n = orbs.size(); n-- > 0;) {
        const auto isIt = [&](const FoundTaskbar& f) { return SameTaskbar(orbs[n], f); };
        if (std::none_of(found.begin(), found.end(), isIt))
            change.Gone.push_back(n);
    }
    for (const FoundTaskbar& f : found) {
        const auto isIt = [&](const TaskbarOrb& orb) { return SameTaskbar(orb, f); };
        if (std::none_of(orbs.begin(), orbs.end(), isIt))
            change.New.push_back(f);
    }
    return change;
}

TaskbarOrb* SecondaryOrbOf(HWND orbWindow)
{
    for (TaskbarOrb& orb : SecondaryOrbs)
        if (orbWindow && orb.OrbWindow.Get() == orbWindow)
            return &orb;
    return nullptr;
}
