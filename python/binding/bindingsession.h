#pragma once

#include "control/modulesession.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class Logger;
class ModuleFeed;
class ModuleThread;
class OperatorPrompt;

// The binding's hold on one module: the control layer's ModuleSession on a
// thread of its own (ModuleThread), whose event loop takes in the module's
// reports all the time into a ModuleFeed. The script's calls run the
// session's procedures there, one at a time whichever thread makes them;
// failures are raised as BindingErrors and notes go to the logger
// "zorvek88" as warnings. A Ctrl-C interrupts the procedure running (which
// stops what it set going) and is raised once it has returned.
class BindingSession
{
public:
    explicit BindingSession(OperatorPrompt* prompt);
    // Ends the session on its thread: the link is shut and the module given
    // back to the process.
    ~BindingSession();

    // Picks the module (the only one, or the one with serial) and connects.
    void Connect(const QString& serial);

    // Runs procedure (a call of the module session that returns an Outcome)
    // on the module's thread; its notes are logged under call's name, a
    // failure is raised. procedure must not touch Python objects.
    void Run(const char* call, const std::function<Outcome(ModuleSession&)>& procedure);
    // Throws ModuleLostError naming what was going on when the link is gone.
    void ThrowIfLost(const QString& during) const;
    // Raises outcome's failure as the error of its kind.
    void Raise(const Outcome& outcome, const QString& call) const;

    // Holds the module for one call of the script that runs several
    // procedures, so that no other thread's call comes between them;
    // waits (Ctrl-C answered) while another thread's call runs.
    std::unique_lock<std::recursive_timed_mutex> Hold();

    ModuleFeed& Feed() { return *feed; }
    const std::shared_ptr<ModuleFeed>& SharedFeed() const { return feed; }
    bool Lost() const;
    const QString& Serial() const { return serial; }

private:
    // Runs job on the module's thread, the call lock held.
    void OnThread(const std::function<void()>& job);

    std::unique_ptr<ModuleThread> thread;
    std::unique_ptr<ModuleSession> session; // created, used and ended on thread
    std::unique_ptr<Logger> logger;         // the same
    std::shared_ptr<ModuleFeed> feed;
    std::recursive_timed_mutex calls;
    QString serial;
};

// The notes of an outcome as warnings of the logger "zorvek88", each
// prefixed by call ("set_speed(): ...").
void LogNotes(const Outcome& outcome, const QString& call);
