#include "modMain.h"

#include "Architecture.h"
#include "EntryDetails.h"
#include "FileVersion.h"
#include "Layout.h"
#include "Guard.h"
#include "InstallPlace.h"
#include "Launch.h"
#include "ModulePath.h"
#include "Payload.h"
#include "ProductKeys.h"
#include "ShellPreparation.h"
#include "WinReg.h"
#include "modFile.h"

namespace {

std::vector<std::wstring> SplitText(const std::wstring& text, const std::wstring& separator)
{
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::wstring::npos;
         start = found + separator.size())
        pieces.push_back(text.substr(start, found - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

std::wstring InstalledProduct() { return InstalledPath(Setup.Build.Product); }

// Every write of the product goes through here, so that the uninstall entry follows it.
bool WriteProduct()
{
    Setup.ProductWritten = true;
    return ExtractPayload(Setup.Build.Product);
}

// The update point: an existing product executable is replaced when it is not the one this
// installer carries (any difference of version, older or newer, or another architecture). The
// hook library goes with it: the product would otherwise load the library of another version,
// and an older one left the shell open to any program. One that is already the carried library
// stays: the shell may still hold it for a while after a copy of the product has ended.
bool UpdateExistingProduct()
{
    if (!Setup.AppExisted)
        return true;
    if (IsCarriedProduct(InstalledProduct(), OwnExePath(), Setup.Build.Machine))
        return true;
    return ExtractPayloadIfDifferent(Setup.Build.HookLibrary) != Extraction::Failed
        && WriteProduct();
}

// The product written beside a hook library of another architecture could not load it.
bool ReplaceHookLibraryOfOtherArchitecture()
{
    const WORD installed = ReadPeMachine(InstalledPath(Setup.Build.HookLibrary));
    if (!IsOtherArchitecture(installed, Setup.Build.Machine))
        return true;
    return ExtractPayload(Setup.Build.HookLibrary);
}

// An existing installation receives only its missing files, and the update.
bool CompleteExistingInstallation()
{
    Setup.AppExisted = FileExists(InstalledProduct());
    EnsureDirectory(Setup.InstallDir + ImagePayload.Folder);
    return ExtractMissingResources()
        && ExtractPayloadIfMissing(Setup.Build.HookLibrary) != Extraction::Failed
        && ReplaceHookLibraryOfOtherArchitecture()
        && (Setup.AppExisted || WriteProduct())
        && UpdateExistingProduct();
}

// A directory that cannot be made shows up as a file that cannot be written.
bool LayOutFreshInstallation()
{
    EnsureDirectory(Setup.InstallDir);
    EnsureDirectory(Setup.InstallDir + ImagePayload.Folder);
    return ExtractMissingResources() && ExtractPayload(Setup.Build.HookLibrary)
        && WriteProduct();
}

SetupExit StartProduct()
{
    const std::wstring product = InstalledProduct();
    const ProgramStarters starters = {&StartThroughPreparedShell, SystemStarters.direct};
    if (StartAsTheShellWould(product, Setup.InstallDir, starters))
        return SetupExit::Done;
    ShowSetupError(LUMEK_SETUP_NAME L" could not start\n\n" + product);
    return SetupExit::ProductNotStarted;
}

}  // namespace

bool RegisterUninstallEntry()
{
    if (RegReadValue(HKEY_LOCAL_MACHINE, UninstallKey, L"DisplayName").Equals(LUMEK_PRODUCT_NAME)) {
        if (Setup.ProductWritten)
            WriteProductDetails();
        return true;
    }
    // The uninstaller first: an entry is never written again once present, so it must not be
    // written while the file it names is missing.
    if (!ExtractPayload(UninstallerPayload))
        return false;
    const std::wstring uninstaller = InstalledPath(UninstallerPayload);
    const struct {
        const wchar_t* name;
        std::wstring data;
    } values[] = {
        {L"DisplayIcon", InstalledProduct()},
        {L"DisplayName", LUMEK_PRODUCT_NAME},
        // Quoted: Windows would read a bare path with a space as C:\Program.exe and its arguments.
        {L"UninstallString", Quoted(uninstaller)},
        {L"UninstallPath", uninstaller},
        {L"Publisher", ReadCompanyName(OwnExePath())},
        {L"InstallLocation", Setup.InstallDir},
    };
    for (const auto& value : values)
        RegWriteString(HKEY_LOCAL_MACHINE, UninstallKey, value.name, value.data);
    WriteProductDetails();
    WriteEntryDetails();
    return true;
}

SetupExit RunSetup()
{
    Setup.ResourceNames = SplitText(ImageFile, L"/");
    Setup.Build = BuildFor(RunsOn64BitWindows());
    const SetupExit placed = ChooseInstallDir(RunsOn64BitWindows());
    if (placed != SetupExit::Done)
        return placed;

    switch (GuardRunningCopies(RunningProductList(), OwnExePath(), InstalledProduct(),
                               Setup.Build.Machine, StandardPassPacing)) {
    case GuardOutcome::EndRun:
        return SetupExit::Done;
    case GuardOutcome::GaveUp:
        ShowSetupError(L"The running " LUMEK_PRODUCT_NAME L" could not be closed.\n\n"
                       L"Close " LUMEK_PRODUCT_NAME L" and run " LUMEK_SETUP_NAME L" again.");
        return SetupExit::CopiesStillRunning;
    case GuardOutcome::Proceed:
        break;
    }

    const bool laidOut =
        DirExists(Setup.InstallDir) ? CompleteExistingInstallation() : LayOutFreshInstallation();
    if (!laidOut || !RegisterUninstallEntry())
        return SetupExit::FileNotWritten;
    return StartProduct();
}
