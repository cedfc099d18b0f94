#include "Guard.h"

#include "Architecture.h"
#include "FileVersion.h"

bool HasCarriedVersion(const std::wstring& installedProduct, const std::wstring& carrier)
{
    const std::wstring carried = ReadFileVersion(carrier);
    return !carried.empty() && ReadFileVersion(installedProduct) == carried;
}

bool IsCarriedProduct(const std::wstring& installedProduct, const std::wstring& carrier,
                      WORD carriedMachine)
{
    return HasCarriedVersion(installedProduct, carrier)
        && !IsOtherArchitecture(ReadPeMachine(installedProduct), carriedMachine);
}

GuardOutcome GuardRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                                const std::wstring& installedProduct, WORD carriedMachine,
                                const PassPacing& pacing)
{
    for (int terminations = 0;; ++terminations) {
        if (CountOtherInstances(processes, ownExePath) == 0)
            return GuardOutcome::Proceed;
        if (IsCarriedProduct(installedProduct, ownExePath, carriedMachine))
            return GuardOutcome::EndRun;
        if (terminations == pacing.maxPasses)
            return GuardOutcome::GaveUp;
        // A failing termination is not looked at: the next count tells whether copies remain.
        TerminateOtherInstances(processes, ownExePath);
        pacing.pause(pacing.pauseMilliseconds);
    }
}
