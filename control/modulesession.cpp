#include "modulesession.h"

#include "openfailurehint.h"

#include "device/moduleprobe.h"
#include "device/zorvekdrv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {
// How often the loop wakes up to look at its condition when nothing arrives.
constexpr int wakeUpMs = 5;
constexpr int rescanMs = 100;

QString Serials(const QList<ModuleListing>& modules)
{
    QStringList serials;
    for (const ModuleListing& module : modules)
        serials.append(module.serial);
    return serials.join(", ");
}

SessionError Error(SessionError::Kind kind, const QString& message)
{
    return SessionError{kind, message};
}
} // namespace

ModuleSession::ModuleSession()
{
    connect(&zorvekDrv, &ZorvekDRV::newRTDataAvailable, this, [this] {
        // A disconnect announces zeroed values too; only reports count.
        if (zorvekDrv.IsConnected()) {
            ++realTimeReports;
            emit realTimeReport();
        }
    });
    // Each reply is announced while its bytes are still in the input report.
    connect(&zorvekDrv, &ZorvekDRV::newDriverValuesAvailable, this,
            [this] { repliesSeen.insert(zorvekDrv.LastReplyType()); });
    zorvekDrv.InitTimers(false);
}

ModuleSession::~ModuleSession()
{
    zorvekDrv.Shutdown();
}

bool ModuleSession::Lost() const
{
    return !zorvekDrv.IsConnected();
}

SessionError ModuleSession::Connect(const QString& wanted)
{
    const QList<ModuleListing> modules = ListModules(false, 0);
    if (modules.isEmpty())
        return Error(SessionError::Kind::noModule, "no Zorvek88 module found");
    const ModuleListing* chosen = nullptr;
    if (wanted.isEmpty()) {
        if (modules.size() > 1)
            return Error(SessionError::Kind::ambiguous,
                         QString("%1 modules found (%2): choose one with --serial")
                             .arg(modules.size())
                             .arg(Serials(modules)));
        chosen = &modules.first();
    } else {
        for (const ModuleListing& module : modules) {
            if (module.serial.compare(wanted, Qt::CaseInsensitive) == 0)
                chosen = &module;
        }
        if (!chosen)
            return Error(SessionError::Kind::noModule,
                         QString("module %1 not found (found: %2)").arg(wanted, Serials(modules)));
    }
    path = chosen->path;
    serial = chosen->serial;
    product = chosen->product;
    return ConnectTo();
}

SessionError ModuleSession::ConnectTo()
{
    realTimeReports = 0;
    restarting = false;
    repliesSeen.clear();
    switch (zorvekDrv.ConnectBriefly(path, product, serial)) {
    case ZorvekDRV::BriefOutcome::Connected:
        return SessionError();
    case ZorvekDRV::BriefOutcome::Restarting:
    case ZorvekDRV::BriefOutcome::Updated:
        restarting = true;
        return SessionError();
    case ZorvekDRV::BriefOutcome::UpdateFailed:
        if (Lost())
            return Error(SessionError::Kind::noModule,
                         QString("module %1 was lost during the firmware update").arg(serial));
        return Error(SessionError::Kind::failed,
                     QString("firmware update of module %1 failed: the image did not read back "
                             "as written; the module stays in its boot loader")
                         .arg(serial));
    case ZorvekDRV::BriefOutcome::Unopenable:
        return Error(SessionError::Kind::noModule,
                     QString("module %1 cannot be opened%2").arg(serial, OpenFailureHint(path)));
    case ZorvekDRV::BriefOutcome::InUse:
        return Error(SessionError::Kind::noModule,
                     QString("module %1 is in use by another program").arg(serial));
    case ZorvekDRV::BriefOutcome::NoReply:
        break;
    }
    return Error(SessionError::Kind::failed, QString("module %1 did not answer").arg(serial));
}

SessionError ModuleSession::Reconnect(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The old handle fails on the first read after the module has gone.
    QTimer wakeUp;
    wakeUp.start(wakeUpMs);
    while (zorvekDrv.IsConnected() && !clock.hasExpired(timeoutMs))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (zorvekDrv.IsConnected())
        return Error(SessionError::Kind::failed, QString("module %1 did not restart").arg(serial));
    while (!clock.hasExpired(timeoutMs)) {
        for (const ModuleListing& module : ListModules(false, 0)) {
            if (module.serial == serial) {
                path = module.path;
                return ConnectTo();
            }
        }
        QElapsedTimer pause;
        pause.start();
        while (!pause.hasExpired(rescanMs))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return Error(SessionError::Kind::noModule,
                 QString("module %1 did not come back after its restart").arg(serial));
}

bool ModuleSession::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wakeUp;
    wakeUp.start(wakeUpMs);
    while (!done()) {
        if (!zorvekDrv.IsConnected() || clock.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool ModuleSession::ReadDriverValues(int timeoutMs)
{
    repliesSeen.clear();
    zorvekDrv.GetDriverValues();
    zorvekDrv.GetDriverName();
    return WaitFor(
        [this] {
            return repliesSeen.contains(ReplyType::registerImage) &&
                   repliesSeen.contains(ReplyType::otherSettings) &&
                   repliesSeen.contains(ReplyType::driverName);
        },
        timeoutMs);
}

bool ModuleSession::ReadName(int timeoutMs)
{
    repliesSeen.remove(ReplyType::driverName);
    zorvekDrv.GetDriverName();
    return WaitFor([this] { return repliesSeen.contains(ReplyType::driverName); }, timeoutMs);
}
