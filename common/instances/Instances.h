#pragma once
// Running copies of the product: counted, asked to close and terminated through the process
// table, behind a narrow seam so that the loops can be tested over a scripted list without
// sleeping. Shared by the installer and the uninstaller (library lumek_instances).
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

// One walk over the running processes named like the product.
class ProcessWalk {
public:
    virtual ~ProcessWalk() = default;
    enum class Step { Process, End, Failed };
    // Moves to the next process of the walk.
    virtual Step Next() = 0;
    // Reads the current process's executable path; false when it cannot be read (the process
    // has ended, or its path is not ours to read).
    virtual bool ReadPath(std::wstring& path) = 0;
    // Posts WM_CLOSE to the current process's orb windows; false when it has none.
    virtual bool AskToClose() = 0;
    // Terminates the current process; false when that is refused or fails.
    virtual bool Terminate() = 0;
};

// Starts fresh walks.
class ProcessList {
public:
    virtual ~ProcessList() = default;
    // A fresh walk, or null when the processes cannot be listed.
    virtual std::unique_ptr<ProcessWalk> StartWalk() = 0;
};

// The processes of one executable name in a snapshot of the process table. Their paths are
// read with QueryFullProcessImageNameW, which also serves a 32-bit caller on a 64-bit process
// and, unlike WMI, works under Wine.
class ProcessTable final : public ProcessList {
public:
    explicit ProcessTable(std::wstring exeName) : exeName_(std::move(exeName)) {}
    std::unique_ptr<ProcessWalk> StartWalk() override;

private:
    std::wstring exeName_;
};

// The running copies of the product as the installer and the uninstaller see them.
ProcessList& RunningProductList();

// Processes named like the product whose path differs from ownExePath (letter case ignored;
// a process whose path cannot be read never counts); 0 when the walk fails.
int CountOtherInstances(ProcessList& processes, const std::wstring& ownExePath);
// Terminates those processes; false on the first failure, leaving the rest running.
bool TerminateOtherInstances(ProcessList& processes, const std::wstring& ownExePath);

// How a loop over running copies waits between its passes, and how many it makes at most.
struct PassPacing {
    DWORD pauseMilliseconds;
    // Passes that copies asked to close are given to end before any is terminated.
    int closePasses;
    // Passes of termination.
    int maxPasses;
    void(WINAPI* pause)(DWORD milliseconds);
};

// A pause of 250 ms after each pass: up to 5 s for copies to close, then up to 40 passes of
// termination, about 10 s.
extern const PassPacing StandardPassPacing;

// Tells the user that a copy could not be stopped; returns when the user has closed the message.
using ShutdownRequest = void (*)();

// Stops the other running copies the way that leaves the most behind in order: each is asked to
// close (the product then gives the taskbar back itself) and given the pacing's close passes;
// what remains is terminated, pass after pass. askUser, when given, is called at most once: on
// the first pass whose termination fails, or when copies still run at the end. True when no
// copy is left.
bool StopOtherInstances(ProcessList& processes, const std::wstring& ownExePath,
                        const PassPacing& pacing, ShutdownRequest askUser);
