#include "Instances.h"

#include "Layout.h"
#include "Text.h"
#include "UniqueHandle.h"

#include <tlhelp32.h>

namespace {

// The exit code of a copy that had to be terminated.
constexpr UINT TerminatedExitCode = 1;
// Room for the longest path that Windows gives.
constexpr DWORD LongestPath = 32768;

class ProcessTableWalk final : public ProcessWalk {
public:
    // exeName outlives the walk: it belongs to the table that started it.
    ProcessTableWalk(UniqueSnapshot snapshot, const wchar_t* exeName)
        : snapshot_(std::move(snapshot)), exeName_(exeName)
    {
        entry_.dwSize = sizeof entry_;
    }

    Step Next() override
    {
        for (;;) {
            const BOOL found = started_ ? Process32NextW(snapshot_.Get(), &entry_)
                                        : Process32FirstW(snapshot_.Get(), &entry_);
            started_ = true;
            if (!found)
                return GetLastError() == ERROR_NO_MORE_FILES ? Step::End : Step::Failed;
            if (lstrcmpiW(entry_.szExeFile, exeName_) == 0)
                return Step::Process;
        }
    }

    bool ReadPath(std::wstring& path) override
    {
        const UniqueKernelObject process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry_.th32ProcessID));
        if (!process)
            return false;
        path.resize(LongestPath);
        DWORD length = LongestPath;
        if (!QueryFullProcessImageNameW(process.Get(), 0, &path[0], &length))
            return false;
        path.resize(length);
        return true;
    }

    // Posted, not sent: a copy that does not answer must not hold the caller up.
    bool AskToClose() override
    {
        bool asked = false;
        for (HWND orb = nullptr; (orb = FindWindowExA(nullptr, orb, OrbClassName, nullptr));) {
            DWORD owner = 0;
            GetWindowThreadProcessId(orb, &owner);
            if (owner == entry_.th32ProcessID && PostMessageW(orb, WM_CLOSE, 0, 0))
                asked = true;
        }
        return asked;
    }

    bool Terminate() override
    {
        const UniqueKernelObject process(
            OpenProcess(PROCESS_TERMINATE, FALSE, entry_.th32ProcessID));
        return process && TerminateProcess(process.Get(), TerminatedExitCode);
    }

private:
    UniqueSnapshot snapshot_;
    const wchar_t* exeName_;
    PROCESSENTRY32W entry_{};
    bool started_ = false;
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
        if (walk->ReadPath(path) && LowerCase(path) != own && !visit(*walk))
            return false;
    }
}

// Asks every other copy to close, and gives those that were asked the close passes to end.
void CloseOtherInstances(ProcessList& processes, const std::wstring& ownExePath,
                         const PassPacing& pacing)
{
    bool asked = false;
    ForEachOtherInstance(processes, ownExePath, [&asked](ProcessWalk& process) {
        asked = process.AskToClose() || asked;
        return true;
    });
    for (int pass = 0;
         asked && pass < pacing.closePasses && CountOtherInstances(processes, ownExePath) > 0;
         ++pass)
        pacing.pause(pacing.pauseMilliseconds);
}

}  // namespace

std::unique_ptr<ProcessWalk> ProcessTable::StartWalk()
{
    UniqueSnapshot snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return nullptr;
    return std::unique_ptr<ProcessWalk>(
        new ProcessTableWalk(std::move(snapshot), exeName_.c_str()));
}

ProcessList& RunningProductList()
{
    static ProcessTable processes(ProductFile);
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

bool StopOtherInstances(ProcessList& processes, const std::wstring& ownExePath,
                        const PassPacing& pacing, ShutdownRequest askUser)
{
    // Once a run: a user who has closed the message knows what to do.
    bool userAsked = false;
    const auto askOnce = [&userAsked, askUser] {
        if (askUser && !userAsked)
            askUser();
        userAsked = true;
    };
    CloseOtherInstances(processes, ownExePath, pacing);
    for (int pass = 0; pass < pacing.maxPasses; ++pass) {
        if (CountOtherInstances(processes, ownExePath) == 0)
            return true;
        if (!TerminateOtherInstances(processes, ownExePath))
            askOnce();
        pacing.pause(pacing.pauseMilliseconds);
    }
    if (CountOtherInstances(processes, ownExePath) == 0)
        return true;
    askOnce();
    return false;
}

const PassPacing StandardPassPacing = {250, 20, 40, &Sleep};
