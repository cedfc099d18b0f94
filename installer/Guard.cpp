/*
 * Decides, before anything is written, what to do about other running copies of the product. If
 * none runs, the run goes on. If the installed product already has the carried version and
 * machine, the run ends. Otherwise the copies are stopped. A carried version that cannot be read
 * makes HasCarriedVersion false, so the copies are stopped rather than left running.
 */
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
    // A machine that cannot be read does not count as another architecture, so the version alone
    // decides.
    return HasCarriedVersion(installedProduct, carrier)
        && !IsOtherArchitecture(ReadPeMachine(installedProduct), carriedMachine);
}

GuardOutcome GuardRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                                const std::wstring& installedProduct, WORD carriedMachine,
                                const PassPacing& pacing)
{
    if (CountOtherInstances(processes, ownExePath) == 0)
        return GuardOutcome::Proceed;
    if (IsCarriedProduct(installedProduct, ownExePath, carriedMachine))
        return GuardOutcome::EndRun;
    // The installer says so itself when copies survive, with its own advice.
    return StopOtherInstances(processes, ownExePath, pacing, nullptr) ? GuardOutcome::Proceed
                                                                     : GuardOutcome::GaveUp;
}
