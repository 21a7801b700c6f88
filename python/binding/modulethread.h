#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QThread;

// The thread a module's session lives on. Its event loop runs for as long
// as the module is open, so that the receive tick takes in what the module
// sends between a script's calls as well as during them; the script's calls
// reach it as jobs, from whichever thread makes them.
class ModuleThread
{
public:
    ModuleThread();
    // Ends the loop and joins the thread (the interpreter lock released).
    ~ModuleThread();
    ModuleThread(const ModuleThread&) = delete;
    ModuleThread& operator=(const ModuleThread&) = delete;

    // Runs job on the module's thread and returns once it has ended, with
    // the interpreter lock released meanwhile; an exception of job is
    // thrown again here. When a signal handler raises while it waits (Ctrl-C
    // in the main thread), interrupt() is called once, the job is waited
    // for all the same, and then the handler's exception is raised
    // (pybind11::error_already_set). job must not touch Python objects.
    void Run(const std::function<void()>& job, const std::function<void()>& interrupt);

private:
    std::unique_ptr<QThread> thread;
    QObject* context = nullptr; // lives on thread; ends with it
};

// Waits with the interpreter lock released, slice by slice: waitSlice(limit)
// waits at most limit and returns true once the wait is over. Between
// slices the interpreter's signal handlers run (in the main thread only, as
// Python runs them); false, with their exception set, when one raised.
bool WaitCheckingSignals(const std::function<bool(std::chrono::milliseconds)>& waitSlice);
