#pragma once

#include "config/settingslimits.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// The binding's hold on one module through the device object: picks it by
// serial, connects it, and waits for what it sends while the event loop
// runs, with the interpreter's lock released. Failures are BindingErrors.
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
    bool Restarting() const { return restarting; }
    void Reconnect(int timeoutMs);
    // Closes the link and connects the same module again, so that the
    // firmware check runs anew (with the prompt now set on the device object).
    void Reopen();

    // Runs the event loop until done() holds; false after timeoutMs or when
    // the module was lost on the way.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // Throws ModuleLostError naming what was going on when the link is gone.
    void ThrowIfLost(const QString& during) const;

    // Makes the request for the driver values, the trajectory settings and
    // the name (the controller's), and waits for the three replies.
    bool ReadDriverValues(const std::function<void()>& request, int timeoutMs);
    bool ReadName(int timeoutMs);
    // Asks for the real-time stream (once) and waits for count more reports.
    bool WaitForRealTime(int count, int timeoutMs);
    void AskRealTime();

    int RealTimeReports() const { return realTimeReports; }
    bool Lost() const;
    const QString& Serial() const { return serial; }
    const SettingsLimits& Limits() const { return limits; }

signals:
    void realTimeReport();

private:
    void ConnectTo();

    QByteArray path;
    QString serial;
    QString product;
    int realTimeReports = 0;
    bool restarting = false;
    bool streamAsked = false;
    QSet<int> repliesSeen;
    const SettingsLimits limits;
};
