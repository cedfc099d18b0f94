/*
 * Starts a program with the desktop shell's rights. It reaches the shell's automation object
 * through the desktop view and calls its ShellExecute, and falls back to CreateProcessW. Any
 * failed step in the DesktopView and DesktopShell chain yields an empty pointer.
 * ShellExecuteThrough turns that into false, and StartAsTheShellWould then tries the direct
 * starter. SystemStarters binds the two private starters, and callers may pass others.
 */
#include "Launch.h"

#include "UniqueHandle.h"

#include <windows.h>
#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace {

// An empty source gives an empty result, so each step of a chain passes a failure on without its
// own check.
template <typename To, typename From>
ComPtr<To> Query(const ComPtr<From>& from)
{
    ComPtr<To> to;
    if (from)
        from->QueryInterface(IID_PPV_ARGS(to.Put()));
    return to;
}

// The view of the desktop folder in the shell's process: its window belongs to the shell,
// so what it starts runs with the shell's rights.
ComPtr<IShellView> DesktopView()
{
    ComPtr<IShellWindows> windows;
    // The shell windows object lives in the shell's process, hence a local server rather than an
    // in-process one.
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                IID_PPV_ARGS(windows.Put()))))
        return {};
    UniqueVariant desktop;
    desktop.value.vt = VT_I4;
    desktop.value.lVal = CSIDL_DESKTOP;
    UniqueVariant noRoot;
    long window = 0;
    ComPtr<IDispatch> found;
    // S_FALSE when no desktop window is registered.
    if (windows->FindWindowSW(&desktop.value, &noRoot.value, SWC_DESKTOP, &window,
                              SWFO_NEEDDISPATCH, found.Put()) != S_OK)
        return {};
    const ComPtr<IServiceProvider> services = Query<IServiceProvider>(found);
    ComPtr<IShellBrowser> browser;
    // SID_STopLevelBrowser yields the browser that hosts the desktop folder's view.
    if (!services
        || FAILED(services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(browser.Put()))))
        return {};
    ComPtr<IShellView> view;
    if (FAILED(browser->QueryActiveShellView(view.Put())))
        return {};
    return view;
}

// Sets a variant to a copy of the text; false when out of memory.
bool SetText(UniqueVariant& variant, const wchar_t* text)
{
    variant.value.vt = VT_BSTR;
    variant.value.bstrVal = SysAllocString(text);
    return variant.value.bstrVal != nullptr;
}

bool StartThroughShell(const std::wstring& program, const std::wstring& folder)
{
    return ShellExecuteThrough(DesktopShell().Get(), program, folder);
}

bool StartDirectly(const std::wstring& program, const std::wstring& folder)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started = {};
    // The path is quoted so that a path with spaces stays one argument. CreateProcessW may write
    // into the command line, hence a mutable string.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started))
        return false;
    // Owned only so that both handles are closed when the function returns; the started process is
    // not waited for.
    const UniqueKernelObject process(started.hProcess);
    const UniqueKernelObject thread(started.hThread);
    return true;
}

}  // namespace

ComPtr<IShellDispatch2> DesktopShell()
{
    const ComPtr<IShellView> view = DesktopView();
    ComPtr<IDispatch> background;
    if (!view || FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_PPV_ARGS(background.Put()))))
        return {};
    const ComPtr<IShellFolderViewDual> folderView = Query<IShellFolderViewDual>(background);
    ComPtr<IDispatch> application;
    if (!folderView || FAILED(folderView->get_Application(application.Put())))
        return {};
    return Query<IShellDispatch2>(application);
}

bool ShellExecuteThrough(IShellDispatch2* shell, const std::wstring& program,
                         const std::wstring& folder)
{
    const UniqueBstr file(SysAllocString(program.c_str()));
    UniqueVariant arguments, directory, operation, show;
    // Each text is copied into a BSTR, and a failed allocation returns false before the shell is
    // called.
    if (!shell || !file || !SetText(arguments, L"") || !SetText(directory, folder.c_str())
        || !SetText(operation, L"open"))
        return false;
    show.value.vt = VT_I4;
    show.value.lVal = SW_SHOWNORMAL;
    // S_FALSE when the shell could not start it.
    return shell->ShellExecute(file.Get(), arguments.value, directory.value, operation.value,
                               show.value) == S_OK;
}

const ProgramStarters SystemStarters = {&StartThroughShell, &StartDirectly};

bool StartAsTheShellWould(const std::wstring& program, const std::wstring& folder,
                          const ProgramStarters& starters)
{
    // The direct start is tried only when the shell returns false, so a single call never starts
    // the program twice.
    return starters.throughShell(program, folder) || starters.direct(program, folder);
}
