#pragma once

#include "sessionerror.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// A front end's hold on one module through the device object: picks it,
// connects it for the length of the call, and waits for what the module
// sends while the event loop runs. It prints nothing: a call that fails
// returns a SessionError, whose line the front end shows its own way.
class ModuleSession : public QObject
{
    Q_OBJECT
public:
    ModuleSession();
    ~ModuleSession() override;

    // Picks the module (the only one, or the one with serial, in any case)
    // and connects. A firmware update the operator agreed to may restart
    // the module on the way (see Restarting()); one that failed is an error.
    SessionError Connect(const QString& serial);
    // True when the last connection ended with the module restarting for or
    // after a firmware update: Reconnect() waits for it.
    bool Restarting() const { return restarting; }
    // After the module restarted: waits for it to leave the bus and come
    // back, then connects again.
    SessionError Reconnect(int timeoutMs);

    // Runs the event loop until done() holds. False after timeoutMs or when
    // the module was lost on the way.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);

    // Asks for the driver values, the trajectory settings and the name, and
    // waits until all three replies are in. False after timeoutMs or when
    // the module was lost.
    bool ReadDriverValues(int timeoutMs);
    // Asks for the name alone and waits for its reply.
    bool ReadName(int timeoutMs);

    // Real-time reports taken in since the last connection.
    int RealTimeReports() const { return realTimeReports; }
    bool Lost() const;
    const QString& Serial() const { return serial; }

signals:
    // One more real-time report is in the device object's RTData().
    void realTimeReport();

private:
    SessionError ConnectTo();

    QByteArray path;
    QString serial;
    QString product;
    int realTimeReports = 0;
    bool restarting = false;
    QSet<int> repliesSeen;
};
