#include "Instances.h"

#include "Layout.h"
#include "Text.h"
#include "UniqueHandle.h"

#include <tlhelp32.h>
#include <wbemdisp.h>

namespace {

const wchar_t Moniker[] = L"winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2";

std::wstring ProcessQuery()
{
    return std::wstring(L"Select * from Win32_Process Where Name = '") + ProductFile + L"'";
}

UniqueBstr Bstr(const wchar_t* text) { return UniqueBstr(SysAllocString(text)); }

bool ReadProperty(ISWbemObject* object, const wchar_t* name, UniqueVariant& value)
{
    const UniqueBstr propertyName = Bstr(name);
    ComPtr<ISWbemPropertySet> properties;
    ComPtr<ISWbemProperty> property;
    return propertyName && SUCCEEDED(object->get_Properties_(properties.Put()))
        && SUCCEEDED(properties->Item(propertyName.Get(), 0, property.Put()))
        && SUCCEEDED(property->get_Value(&value.value));
}

class WmiProcessWalk final : public ProcessWalk {
public:
    explicit WmiProcessWalk(ComPtr<IEnumVARIANT> processes) : processes_(std::move(processes)) {}

    Step Next() override
    {
        current_.Reset();
        UniqueVariant item;
        ULONG fetched = 0;
        const HRESULT result = processes_->Next(1, &item.value, &fetched);
        if (result == S_FALSE || (result == S_OK && fetched == 0))
            return Step::End;
        if (result != S_OK || item.value.vt != VT_DISPATCH || !item.value.pdispVal)
            return Step::Failed;
        const HRESULT cast = item.value.pdispVal->QueryInterface(
            IID_ISWbemObject, reinterpret_cast<void**>(current_.Put()));
        return SUCCEEDED(cast) ? Step::Process : Step::Failed;
    }

    PathRead ReadPath(std::wstring& path) override
    {
        UniqueVariant value;
        if (!ReadProperty(current_.Get(), L"ExecutablePath", value))
            return PathRead::Failed;
        if (value.value.vt == VT_NULL)
            return PathRead::Null;
        if (value.value.vt != VT_BSTR)
            return PathRead::Failed;
        path.assign(value.value.bstrVal, SysStringLen(value.value.bstrVal));
        return PathRead::Text;
    }

    // A call that goes through can still fail: the method reports that in its ReturnValue.
    bool Terminate() override
    {
        const UniqueBstr method = Bstr(L"Terminate");
        ComPtr<ISWbemObject> outParameters;
        UniqueVariant returnValue;
        return method
            && SUCCEEDED(current_->ExecMethod_(method.Get(), nullptr, 0, nullptr,
                                               outParameters.Put()))
            && outParameters && ReadProperty(outParameters.Get(), L"ReturnValue", returnValue)
            && TerminateReportsSuccess(returnValue.value);
    }

private:
    ComPtr<IEnumVARIANT> processes_;
    ComPtr<ISWbemObject> current_;
};

class WmiProcesses final : public ProcessList {
public:
    std::unique_ptr<ProcessWalk> StartWalk() override
    {
        ComPtr<ISWbemServices> services;
        if (FAILED(CoGetObject(Moniker, nullptr, IID_ISWbemServices,
                               reinterpret_cast<void**>(services.Put()))))
            return nullptr;
        const UniqueBstr query = Bstr(ProcessQuery().c_str());
        const UniqueBstr language = Bstr(L"WQL");
        ComPtr<ISWbemObjectSet> found;
        ComPtr<IUnknown> enumerator;
        ComPtr<IEnumVARIANT> processes;
        if (!query || !language
            || FAILED(services->ExecQuery(query.Get(), language.Get(), wbemFlagReturnImmediately,
                                          nullptr, found.Put()))
            || FAILED(found->get__NewEnum(enumerator.Put()))
            || FAILED(enumerator->QueryInterface(IID_IEnumVARIANT,
                                                 reinterpret_cast<void**>(processes.Put()))))
            return nullptr;
        return std::unique_ptr<ProcessWalk>(new WmiProcessWalk(std::move(processes)));
    }
};

// The walk of a query that found nothing.
class NoProcesses final : public ProcessWalk {
public:
    Step Next() override { return Step::End; }
    PathRead ReadPath(std::wstring&) override { return PathRead::Failed; }
    bool Terminate() override { return false; }
};

// Visits every process whose path differs from ownExePath; false when the walk cannot be
// started or completed, or when a visit fails (the processes after it are not visited).
template <typename Visit>
bool ForEachOtherInstance(ProcessList& processes, const std::wstring& ownExePath, Visit visit)
{
    const std::wstring own = LowerCase(ownExePath);
    const std::unique_ptr<ProcessWalk> walk = processes.StartWalk();
    if (!walk)
        return false;
    for (;;) {
        switch (walk->Next()) {
        case ProcessWalk::Step::End:
            return true;
        case ProcessWalk::Step::Failed:
            return false;
        case ProcessWalk::Step::Process:
            break;
        }
        std::wstring path;
        const ProcessWalk::PathRead read = walk->ReadPath(path);
        if (read == ProcessWalk::PathRead::Failed)
            return false;
        if (read == ProcessWalk::PathRead::Text && LowerCase(path) != own && !visit(*walk))
            return false;
    }
}

}  // namespace

ProcessList& WmiProcessList()
{
    static WmiProcesses processes;
    return processes;
}

NamePresence ProcessNamePresence(const wchar_t* exeName)
{
    const UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return NamePresence::Unknown;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL found = Process32FirstW(snapshot.Get(), &entry); found;
         found = Process32NextW(snapshot.Get(), &entry))
        if (lstrcmpiW(entry.szExeFile, exeName) == 0)
            return NamePresence::Some;
    return GetLastError() == ERROR_NO_MORE_FILES ? NamePresence::None : NamePresence::Unknown;
}

std::unique_ptr<ProcessWalk> PresenceFilteredList::StartWalk()
{
    if (probe_(ProductFile) == NamePresence::None)
        return std::unique_ptr<ProcessWalk>(new NoProcesses);
    return full_.StartWalk();
}

ProcessList& RunningProductList()
{
    static PresenceFilteredList processes(WmiProcessList(), &ProcessNamePresence);
    return processes;
}

int CountOtherInstances(ProcessList& processes, const std::wstring& ownExePath)
{
    int count = 0;
    const bool walked = ForEachOtherInstance(processes, ownExePath, [&count](ProcessWalk&) {
        ++count;
        return true;
    });
    return walked ? count : 0;
}

bool TerminateOtherInstances(ProcessList& processes, const std::wstring& ownExePath)
{
    return ForEachOtherInstance(processes, ownExePath,
                                [](ProcessWalk& process) { return process.Terminate(); });
}

bool TerminateReportsSuccess(const VARIANT& returnValue)
{
    // WMI's scripting interface gives a uint32 as a VT_I4.
    return (returnValue.vt == VT_I4 || returnValue.vt == VT_UI4) && returnValue.lVal == 0;
}

const PassPacing StandardPassPacing = {250, 40, &Sleep};
