#pragma once
// The guard that runs before anything is written: copies of the product that run from
// anywhere but the installer's own file either end the run (when the installed product is
// already the carried version) or are terminated until none is left.
#include "Instances.h"

#include <string>

enum class GuardOutcome {
    Proceed,  // no other copy runs (or none can be seen): go on with the installation
    EndRun,   // other copies run the carried version already: end without writing anything
    GaveUp,   // copies kept running through every termination
};

// installedProduct is the installed product executable, which is compared on every pass with
// the carried product: the version of ownExePath, and the carried build's machine.
GuardOutcome GuardRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                                const std::wstring& installedProduct, WORD carriedMachine,
                                const PassPacing& pacing);
