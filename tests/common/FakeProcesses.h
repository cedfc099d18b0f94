#pragma once
// A scripted process list standing in for the process table: the processes it lists, whether
// their paths can be read, and how they answer a request to close and a termination; and a
// pacing that records its pauses instead of sleeping.
#include "Instances.h"

#include <memory>
#include <string>
#include <vector>

struct FakeProcess {
    std::wstring path;
    bool readable = true;
    // Whether it has an orb window to ask, and whether it then ends.
    bool hasOrb = false;
    bool closesWhenAsked = false;
    bool survivesTermination = false;
    bool terminationFails = false;
    int closeRequests = 0;
    int terminations = 0;
    bool running = true;
};

inline FakeProcess Copy(const wchar_t* path) { return {path}; }
inline FakeProcess Unreadable() { return {L"C:\\Elsewhere\\Lumek.exe", false}; }
// A copy whose orb ends it when asked to close, as the product does.
inline FakeProcess Closing(const wchar_t* path)
{
    FakeProcess process{path};
    process.hasOrb = process.closesWhenAsked = true;
    return process;
}
// A copy whose orb does not answer a request to close.
inline FakeProcess Deaf(const wchar_t* path)
{
    FakeProcess process{path};
    process.hasOrb = true;
    return process;
}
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
// A copy that neither answers a request to close nor can be terminated.
inline FakeProcess Refusing(const wchar_t* path)
{
    FakeProcess process = Unstoppable(path);
    process.hasOrb = true;
    return process;
}

// Walks the processes that were running when the walk started, as a fresh snapshot does.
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
    bool ReadPath(std::wstring& path) override
    {
        path = current_->path;
        return current_->readable;
    }
    bool AskToClose() override
    {
        if (!current_->hasOrb)
            return false;
        ++current_->closeRequests;
        current_->running = !current_->closesWhenAsked;
        return true;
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
    bool tableUnreadable = false;

    std::unique_ptr<ProcessWalk> StartWalk() override
    {
        if (tableUnreadable)
            return nullptr;
        std::vector<FakeProcess*> listed;
        for (FakeProcess& process : processes)
            if (process.running)
                listed.push_back(&process);
        return std::unique_ptr<ProcessWalk>(new FakeWalk(std::move(listed)));
    }

    std::vector<int> Terminations() const { return Counts(&FakeProcess::terminations); }
    std::vector<int> CloseRequests() const { return Counts(&FakeProcess::closeRequests); }

private:
    std::vector<int> Counts(int FakeProcess::*count) const
    {
        std::vector<int> counts;
        for (const FakeProcess& process : processes)
            counts.push_back(process.*count);
        return counts;
    }
};

inline std::vector<DWORD> pauses;
inline void WINAPI RecordPause(DWORD milliseconds) { pauses.push_back(milliseconds); }

// Two close passes and a few passes of termination at most, with pauses recorded instead of
// slept.
inline PassPacing RecordedPacing(int maxPasses = 3)
{
    pauses.clear();
    return {250, 2, maxPasses, &RecordPause};
}
