#include "Support.h"

#include "Text.h"

#include <shellapi.h>

void StopRunningCopies(ProcessList& processes, const std::wstring& ownExePath,
                       const PassPacing& pacing, ShutdownRequest askUser)
{
    for (int pass = 0; pass < pacing.maxPasses; ++pass) {
        if (CountOtherInstances(processes, ownExePath) == 0)
            return;
        if (!TerminateOtherInstances(processes, ownExePath))
            askUser();
        pacing.pause(pacing.pauseMilliseconds);
    }
}

void AskToShutDownLumek()
{
    MessageBoxA(nullptr, "Please shutdown Lumek", "Lumek detected", MB_ICONHAND);
}

void DeleteFolderTree(const std::wstring& folder)
{
    // The source is a list of paths, each ended by a NUL, the list by one more.
    const std::string source = ToAnsi(folder) + '\0';
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_SIMPLEPROGRESS;
    SHFileOperationA(&operation);
}
