#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ModuleController;
class ModuleSession;

// The binding's hold on one module: the control layer's ModuleSession, with
// the interpreter's lock released while it runs the event loop, its errors
// raised as BindingErrors, and the real-time stream asked for once.
class BindingSession : public QObject
{
    Q_OBJECT
public:
    BindingSession();
    ~BindingSession() override;

    // Picks the module (the only one, or the one with serial) and connects.
    void Connect(const QString& serial);
    // After a restart for or after a firmware update: true while the link
    // is on its way out and Reconnect() must wait for the module.
    bool Restarting() const;
    void Reconnect(int timeoutMs);
    // Closes the link and connects the same module again, so that the
    // firmware check runs anew (with the prompt set again on the device
    // object, which closing clears).
    void Reopen();

    // Runs the event loop until done() holds; false after timeoutMs or when
    // the module was lost on the way.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // Throws ModuleLostError naming what was going on when the link is gone.
    void ThrowIfLost(const QString& during) const;

    // Asks for the driver values, the trajectory settings and the name, and
    // waits for the three replies.
    bool ReadDriverValues(int timeoutMs);
    bool ReadName(int timeoutMs);
    // Asks for the real-time stream (once) and waits for count more reports.
    bool WaitForRealTime(int count, int timeoutMs);
    void AskRealTime();
    // What asks for the stream and holds the prompt across a reopen.
    void SetController(ModuleController* newController) { controller = newController; }

    int RealTimeReports() const;
    bool Lost() const;
    const QString& Serial() const { return serial; }

signals:
    void realTimeReport();

private:
    void Open();
    void Raise(const struct SessionError& error) const;

    std::unique_ptr<ModuleSession> session;
    QString serial;
    bool streamAsked = false;
    ModuleController* controller = nullptr;
};
