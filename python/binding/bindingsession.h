#pragma once

#include "control/modulesession.h"

#include <QString>

#include <functional>
#include <memory>

class Logger;
class OperatorPrompt;

// The binding's hold on one module: the control layer's ModuleSession,
// whose procedures run with the interpreter's lock released, whose
// failures are raised as BindingErrors and whose notes go to the logger
// "zorvek88" as warnings.
class BindingSession
{
public:
    BindingSession(OperatorPrompt* prompt, Logger* logger);
    ~BindingSession();

    // Picks the module (the only one, or the one with serial) and connects.
    void Connect(const QString& serial);

    // Runs procedure (a call of the module session that returns an Outcome)
    // with the lock released; its notes are logged under call's name, a
    // failure is raised.
    void Run(const char* call, const std::function<Outcome(ModuleSession&)>& procedure);
    // Runs the event loop until done() holds; false after timeoutMs or when
    // the module was lost on the way.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // Throws ModuleLostError naming what was going on when the link is gone.
    void ThrowIfLost(const QString& during) const;
    // Raises outcome's failure as the error of its kind.
    void Raise(const Outcome& outcome, const QString& call) const;

    ModuleSession& Core() { return *session; }
    const ModuleSession& Core() const { return *session; }
    bool Lost() const { return session->Lost(); }
    const QString& Serial() const { return serial; }

private:
    std::unique_ptr<ModuleSession> session;
    QString serial;
};

// The notes of an outcome as warnings of the logger "zorvek88", each
// prefixed by call ("set_speed(): ...").
void LogNotes(const Outcome& outcome, const QString& call);
