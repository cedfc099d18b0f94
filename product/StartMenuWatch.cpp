// The launcher's visibility interface is declared for Windows 8 and later; the product asks for
// it when it runs and does without it where it is missing.
#define NTDDI_VERSION 0x06020000

#include "StartMenuWatch.h"

#include <shobjidl.h>

#include "ComOwners.h"

namespace {

// Hears the shell's reports. It lives as long as the process, so it counts no references.
class LauncherEvents : public IAppVisibilityEvents {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (id != IID_IUnknown && id != IID_IAppVisibilityEvents) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IAppVisibilityEvents*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE AppVisibilityOnMonitorChanged(HMONITOR, MONITOR_APP_VISIBILITY,
                                                            MONITOR_APP_VISIBILITY) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE LauncherVisibilityChange(BOOL visible) override;
};

struct Watch {
    ComPtr<IAppVisibility> Source;
    DWORD Cookie = 0;
    LauncherState State = LauncherState::Unknown;
    StartMenuChanged OnChange = nullptr;
    bool ApartmentTried = false;
};
Watch Launcher;
LauncherEvents Events;

LauncherState StateOf(BOOL visible)
{
    return visible ? LauncherState::Open : LauncherState::Closed;
}

HRESULT LauncherEvents::LauncherVisibilityChange(BOOL visible)
{
    // A report that comes in after the watch ended changes nothing.
    if (!Launcher.Source)
        return S_OK;
    Launcher.State = StateOf(visible);
    if (Launcher.OnChange)
        Launcher.OnChange();
    return S_OK;
}

}  // namespace

bool WatchStartMenu(IAppVisibility* source, StartMenuChanged onChange)
{
    StopWatchingStartMenu();
    BOOL visible = FALSE;
    DWORD cookie = 0;
    if (!source || FAILED(source->IsLauncherVisible(&visible)))
        return false;
    source->AddRef();
    Launcher.Source.Reset(source);
    // Known before the first report can come in.
    Launcher.State = StateOf(visible);
    Launcher.OnChange = onChange;
    if (FAILED(source->Advise(&Events, &cookie))) {
        StopWatchingStartMenu();
        return false;
    }
    Launcher.Cookie = cookie;
    return true;
}

bool WatchSystemStartMenu(StartMenuChanged onChange)
{
    if (!Launcher.ApartmentTried) {
        Launcher.ApartmentTried = true;
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
    ComPtr<IAppVisibility> source;
    CoCreateInstance(CLSID_AppVisibility, nullptr, CLSCTX_ALL, IID_IAppVisibility,
                     reinterpret_cast<void**>(source.Put()));
    return WatchStartMenu(source.Get(), onChange);
}

void StopWatchingStartMenu()
{
    if (Launcher.Source && Launcher.Cookie)
        Launcher.Source->Unadvise(Launcher.Cookie);
    Launcher.Source.Reset();
    Launcher.Cookie = 0;
    Launcher.State = LauncherState::Unknown;
    Launcher.OnChange = nullptr;
}

LauncherState WatchedStartMenu()
{
    return Launcher.State;
}
