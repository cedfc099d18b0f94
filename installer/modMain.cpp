#include "modMain.h"

#include "Architecture.h"
#include "FileVersion.h"
#include "Layout.h"
#include "Guard.h"
#include "Launch.h"
#include "ModulePath.h"
#include "Payload.h"
#include "ProductKeys.h"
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

// The value of an environment variable; the empty text when it is not set.
std::wstring EnvironmentValue(const wchar_t* name)
{
    std::wstring value;
    for (DWORD size = 0;;) {
        const DWORD needed = GetEnvironmentVariableW(name, size ? &value[0] : nullptr, size);
        if (needed < size || needed == 0) {
            value.resize(needed);
            return value;
        }
        size = needed;
        value.resize(size);
    }
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// The update point: an existing product executable is replaced when it is not the one this
// installer carries (any difference of version, older or newer, or another architecture).
bool UpdateExistingProduct()
{
    if (!Setup.AppExisted)
        return true;
    if (IsCarriedProduct(Setup.InstallDir + ProductFile, OwnExePath(), Setup.Build.Machine))
        return true;
    return ExtractPayload(Setup.Build.Product);
}

// The product written beside a hook library of another architecture could not load it.
bool ReplaceHookLibraryOfOtherArchitecture()
{
    const WORD installed = ReadPeMachine(Setup.InstallDir + HookLibraryFile);
    if (!IsOtherArchitecture(installed, Setup.Build.Machine))
        return true;
    return ExtractPayload(Setup.Build.HookLibrary);
}

// An existing installation receives only its missing files, and the update.
bool CompleteExistingInstallation()
{
    Setup.AppExisted = FileExists(Setup.InstallDir + ProductFile);
    EnsureDirectory(Setup.InstallDir + ImagePayload.Folder);
    return ExtractMissingResources()
        && ExtractPayloadIfMissing(Setup.Build.HookLibrary) != Extraction::Failed
        && ReplaceHookLibraryOfOtherArchitecture()
        && ExtractPayloadIfMissing(Setup.Build.Product) != Extraction::Failed
        && UpdateExistingProduct();
}

// A directory that cannot be made shows up as a file that cannot be written.
bool LayOutFreshInstallation()
{
    EnsureDirectory(Setup.InstallDir);
    EnsureDirectory(Setup.InstallDir + ImagePayload.Folder);
    return ExtractMissingResources() && ExtractPayload(Setup.Build.HookLibrary)
        && ExtractPayload(Setup.Build.Product);
}

SetupExit StartProduct()
{
    const std::wstring product = Setup.InstallDir + ProductFile;
    if (StartAsTheShellWould(product, Setup.InstallDir, SystemStarters))
        return SetupExit::Done;
    ShowSetupError(L"Lumek Setup could not start\n\n" + product);
    return SetupExit::ProductNotStarted;
}

}  // namespace

bool RegisterUninstallEntry()
{
    if (RegReadValue(HKEY_LOCAL_MACHINE, UninstallKey, L"DisplayName").Equals(L"Lumek"))
        return true;
    // The uninstaller first: an entry is never written again once present, so it must not be
    // written while the file it names is missing.
    if (!ExtractPayload(UninstallerPayload))
        return false;
    const std::wstring uninstaller = Setup.InstallDir + UninstallerFile;
    const struct {
        const wchar_t* name;
        std::wstring data;
    } values[] = {
        {L"DisplayIcon", Setup.InstallDir + ProductFile},
        {L"DisplayName", L"Lumek"},
        // Quoted: Windows would read a bare path with a space as C:\Program.exe and its arguments.
        {L"UninstallString", Quoted(uninstaller)},
        {L"UninstallPath", uninstaller},
        {L"Publisher", ReadCompanyName(OwnExePath())},
        {L"InstallLocation", Setup.InstallDir},
    };
    for (const auto& value : values)
        RegWriteString(HKEY_LOCAL_MACHINE, UninstallKey, value.name, value.data);
    return true;
}

SetupExit RunSetup()
{
    Setup.ResourceNames = SplitText(ImageFile, L"/");
    Setup.InstallDir = EnvironmentValue(L"programfiles") + L"\\" + InstallFolder + L"\\";
    Setup.Build = BuildFor(RunsOn64BitWindows());

    switch (GuardRunningCopies(RunningProductList(), OwnExePath(), Setup.InstallDir + ProductFile,
                               Setup.Build.Machine, StandardPassPacing)) {
    case GuardOutcome::EndRun:
        return SetupExit::Done;
    case GuardOutcome::GaveUp:
        ShowSetupError(L"The running Lumek could not be closed.\n\n"
                       L"Close Lumek and run Lumek Setup again.");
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
