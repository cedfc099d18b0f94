#pragma once
// A scripted process list standing in for WMI: the processes it lists, what reading their
// paths gives, and how they answer a termination; and a pacing that records its pauses
// instead of sleeping.
#include "Instances.h"

#include <memory>
#include <string>
#include <vector>

using PathRead = ProcessWalk::PathRead;

struct FakeProcess {
    std::wstring path;
    PathRead read = PathRead::Text;
    bool survivesTermination = false;
    bool terminationFails = false;
    int terminations = 0;
    bool running = true;
};

inline FakeProcess Copy(const wchar_t* path) { return {path}; }
inline FakeProcess WithoutPath() { return {L"", PathRead::Null}; }
inline FakeProcess Unreadable() { return {L"C:\\Elsewhere\\Lumek.exe", PathRead::Failed}; }
inline FakeProcess Stubborn(const wchar_t* path)
{
    FakeProcess process{path};
    process.survivesTermination = true;
    return process;
}
inline FakeProcess Unstoppable(const wchar_t* path)
{
    FakeProcess process = Stubborn(path);
    process.terminationFails = true;
    return process;
}

// Walks the processes that were running when the walk started, as a fresh query does.
class FakeWalk final : public ProcessWalk {
public:
    explicit FakeWalk(std::vector<FakeProcess*> listed) : listed_(std::move(listed)) {}

    Step Next() override
    {
        if (next_ == listed_.size())
            return Step::End;
        current_ = listed_[next_++];
        return Step::Process;
    }
    PathRead ReadPath(std::wstring& path) override
    {
        path = current_->path;
        return current_->read;
    }
    bool Terminate() override
    {
        ++current_->terminations;
        current_->running = current_->survivesTermination;
        return !current_->terminationFails;
    }

private:
    std::vector<FakeProcess*> listed_;
    size_t next_ = 0;
    FakeProcess* current_ = nullptr;
};

class FakeProcessList final : public ProcessList {
public:
    std::vector<FakeProcess> processes;
    bool serviceDown = false;

    std::unique_ptr<ProcessWalk> StartWalk() override
    {
        if (serviceDown)
            return nullptr;
        std::vector<FakeProcess*> listed;
        for (FakeProcess& process : processes)
            if (process.running)
                listed.push_back(&process);
        return std::unique_ptr<ProcessWalk>(new FakeWalk(std::move(listed)));
    }

    std::vector<int> Terminations() const
    {
        std::vector<int> counts;
        for (const FakeProcess& process : processes)
            counts.push_back(process.terminations);
        return counts;
    }
};

inline std::vector<DWORD> pauses;
inline void WINAPI RecordPause(DWORD milliseconds) { pauses.push_back(milliseconds); }

// A few passes at most, with pauses recorded instead of slept.
inline PassPacing RecordedPacing(int maxPasses = 3)
{
    pauses.clear();
    return {250, maxPasses, &RecordPause};
}
