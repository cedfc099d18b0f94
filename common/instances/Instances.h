#pragma once
// Running copies of the product: counted and terminated through the process list that
// WMI gives, behind a narrow seam so the logic can be tested where WMI cannot serve.
// Shared by the installer and the uninstaller (library lumek_instances).
#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>

// One query's walk over the running processes named like the product.
class ProcessWalk {
public:
    virtual ~ProcessWalk() = default;
    enum class Step { Process, End, Failed };
    // Moves to the next process of the query.
    virtual Step Next() = 0;
    enum class PathRead { Text, Null, Failed };
    // Reads the current process's executable path; Null when the property holds no value.
    virtual PathRead ReadPath(std::wstring& path) = 0;
    // Terminates the current process; false when the call fails.
    virtual bool Terminate() = 0;
};

// Starts fresh queries; the real one binds the WMI moniker and runs ExecQuery.
class ProcessList {
public:
    virtual ~ProcessList() = default;
    // A fresh walk, or null when the service or the query fails.
    virtual std::unique_ptr<ProcessWalk> StartWalk() = 0;
};

// The process list of the local computer's root\cimv2 namespace. COM must be initialised.
ProcessList& WmiProcessList();

// Whether any process of a given name runs, from a snapshot of the process table.
enum class NamePresence { None, Some, Unknown };
using NameProbe = NamePresence (*)(const wchar_t* exeName);
NamePresence ProcessNamePresence(const wchar_t* exeName);

// Asks the full list only when a process named like the product runs at all: a snapshot of
// the process table takes a millisecond, a WMI query far longer. No such process gives an
// empty walk; a snapshot that fails leaves the answer to the full list.
class PresenceFilteredList final : public ProcessList {
public:
    PresenceFilteredList(ProcessList& full, NameProbe probe) : full_(full), probe_(probe) {}
    std::unique_ptr<ProcessWalk> StartWalk() override;

private:
    ProcessList& full_;
    NameProbe probe_;
};

// The running copies of the product as the installer and the uninstaller see them: WMI,
// asked only when the snapshot shows a process of the product's name.
ProcessList& RunningProductList();

// Processes named like the product whose path differs from ownExePath (letter case ignored;
// a null path never counts); 0 on any failure.
int CountOtherInstances(ProcessList& processes, const std::wstring& ownExePath);
// Terminates those processes; false on the first failure, leaving the rest running.
bool TerminateOtherInstances(ProcessList& processes, const std::wstring& ownExePath);

// Whether Win32_Process.Terminate's ReturnValue says that the process was terminated: only a
// number 0 does (2: access denied, 3: insufficient privilege, 8: unknown failure, ...).
bool TerminateReportsSuccess(const VARIANT& returnValue);

// How a loop over running copies waits between its passes, and how many it makes at most.
struct PassPacing {
    DWORD pauseMilliseconds;
    int maxPasses;
    void(WINAPI* pause)(DWORD milliseconds);
};

// A pause of 250 ms after each of at most 40 passes: about 10 s in all.
extern const PassPacing StandardPassPacing;
