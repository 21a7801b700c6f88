#pragma once

#include "config/settingslimits.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// The command line's hold on one module through the device object: picks
// it, connects it for the length of the call, and waits for what the
// module sends while the event loop runs.
class CmdSession : public QObject
{
    Q_OBJECT
public:
    CmdSession();
    ~CmdSession() override;

    // Picks the module (the only one, or the one with serial) and connects.
    // Returns an ExitCode; on failure one line has gone to stderr. A firmware
    // update the operator agreed to may restart the module on the way (see
    // Restarting()); one that failed is an error.
    int Connect(const QString& serial);
    // True when the last connection ended with the module restarting for or
    // after a firmware update: Reconnect() waits for it.
    bool Restarting() const { return restarting; }
    // After the module restarted: waits for it to leave the bus and come
    // back, then connects again. Returns an ExitCode.
    int Reconnect(int timeoutMs);

    // Runs the event loop until done() holds. False after timeoutMs or when
    // the module was lost on the way.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);

    // Asks for the driver values, the trajectory settings and the name, and
    // waits until all three replies are in.
    bool ReadDriverValues(int timeoutMs);
    // Asks for the name alone and waits for its reply.
    bool ReadName(int timeoutMs);

    // Real-time reports taken in since the last connection.
    int RealTimeReports() const { return realTimeReports; }
    bool Lost() const;
    const QString& Serial() const { return serial; }
    // The current maxima the command line checks files, writes and
    // read-backs against: the normal ones, as it has no workbench mode.
    const SettingsLimits& Limits() const { return limits; }

signals:
    void realTimeReport();

private:
    int ConnectTo();

    QByteArray path;
    QString serial;
    QString product;
    int realTimeReports = 0;
    bool restarting = false;
    QSet<int> repliesSeen;
    const SettingsLimits limits;
};
