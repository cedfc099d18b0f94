#include "Guard.h"

#include "Architecture.h"

GuardOutcome GuardRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                                const std::wstring& installedProduct, WORD carriedMachine,
                                const PassPacing& pacing)
{
    for (int terminations = 0;; ++terminations) {
        if (CountOtherInstances(processes, ownExePath) == 0)
            return GuardOutcome::Proceed;
        if (InstalledProductIsCarried(installedProduct, ownExePath, carriedMachine))
            return GuardOutcome::EndRun;
        if (terminations == pacing.maxPasses)
            return GuardOutcome::GaveUp;
        // A failing termination is not looked at: the next count tells whether copies remain.
        TerminateOtherInstances(processes, ownExePath);
        pacing.pause(pacing.pauseMilliseconds);
    }
}
