#pragma once
// Running copies of the product: counted and terminated through the process list that
// WMI gives, behind a narrow seam so the logic can be tested where WMI cannot serve.
#include <memory>
#include <string>

// One query's walk over the running processes named "Lumek.exe".
class ProcessWalk {
public:
    virtual ~ProcessWalk() = default;
    enum class Step { Process, End, Failed };
    // Moves to the next process of the query.
    virtual Step Next() = 0;
    // Reads the current process's executable path; false when it cannot be read.
    // A process whose path is null gives true with isNull set.
    virtual bool ReadPath(std::wstring& path, bool& isNull) = 0;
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

ProcessList& WmiProcessList();

// Processes named "Lumek.exe" whose path differs from ownExePath (letter case ignored;
// a null path never counts); 0 on any failure.
int CountOtherInstances(ProcessList& processes, const std::wstring& ownExePath);
// Terminates those processes; false on the first failure.
bool TerminateOtherInstances(ProcessList& processes, const std::wstring& ownExePath);
