#include "Guard.h"

#include "FileVersion.h"

bool HasCarriedVersion(const std::wstring& installedProduct, const std::wstring& carrier)
{
    const std::wstring carried = ReadFileVersion(carrier);
    return !carried.empty() && ReadFileVersion(installedProduct) == carried;
}

GuardOutcome GuardRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                                const std::wstring& installedProduct, const PassPacing& pacing)
{
    for (int terminations = 0;; ++terminations) {
        if (CountOtherInstances(processes, ownExePath) == 0)
            return GuardOutcome::Proceed;
        if (HasCarriedVersion(installedProduct, ownExePath))
            return GuardOutcome::EndRun;
        if (terminations == pacing.maxPasses)
            return GuardOutcome::GaveUp;
        // A failing termination is not looked at: the next count tells whether copies remain.
        TerminateOtherInstances(processes, ownExePath);
        pacing.pause(pacing.pauseMilliseconds);
    }
}
