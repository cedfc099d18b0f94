#pragma once
// The guard that runs before anything is written: copies of the product that run from
// anywhere but the installer's own file either end the run (when the installed product is
// already the carried version) or are stopped: asked to close, then terminated.
#include "Instances.h"

#include <string>

enum class GuardOutcome {
    Proceed,  // no other copy runs (or none can be seen): go on with the installation
    EndRun,   // other copies run the carried version already: end without writing anything
    GaveUp,   // copies kept running through the request to close and every termination
};

// True when the installed product has the FileVersion that the carrier (the installer's own
// file) carries. A carried version that cannot be read (no version block, version.dll not
// loaded) is never the same as any other, so that a doubt always ends in a replacement.
bool HasCarriedVersion(const std::wstring& installedProduct, const std::wstring& carrier);

// True when the installed product is the carried one: it has the carried version, and it is
// not built for another machine than the carried build's (carriedMachine).
bool IsCarriedProduct(const std::wstring& installedProduct, const std::wstring& carrier,
                      WORD carriedMachine);

// installedProduct is the installed product executable, which is compared on every pass with
// the product that ownExePath carries for carriedMachine.
GuardOutcome GuardRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                                const std::wstring& installedProduct, WORD carriedMachine,
                                const PassPacing& pacing);
