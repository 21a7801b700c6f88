#include "bindingsession.h"

#include "bindingerror.h"

#include "device/moduleprobe.h"
#include "device/zorvekdrv.h"

#include "pybind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace py = pybind11;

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

// The event loop until done() or the time is up; the caller holds the
// interpreter's lock, which other Python threads get meanwhile.
bool RunLoop(const std::function<bool()>& done, int timeoutMs)
{
    py::gil_scoped_release release;
    QElapsedTimer clock;
    clock.start();
    QTimer wakeUp;
    wakeUp.start(wakeUpMs);
    while (!done()) {
        if (clock.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
} // namespace

BindingSession::BindingSession()
{
    connect(&zorvekDrv, &ZorvekDRV::newRTDataAvailable, this, [this] {
        // A disconnect announces zeroed values too; only reports count.
        if (zorvekDrv.IsConnected()) {
            ++realTimeReports;
            emit realTimeReport();
        }
    });
    connect(&zorvekDrv, &ZorvekDRV::newDriverValuesAvailable, this,
            [this] { repliesSeen.insert(zorvekDrv.LastReplyType()); });
    zorvekDrv.InitTimers(false);
}

BindingSession::~BindingSession()
{
    zorvekDrv.Shutdown();
}

bool BindingSession::Lost() const
{
    return !zorvekDrv.IsConnected();
}

void BindingSession::ThrowIfLost(const QString& during) const
{
    if (Lost())
        throw BindingError(BindingError::Kind::Lost,
                           QString("module %1 was lost during %2").arg(serial, during));
}

void BindingSession::Connect(const QString& wanted)
{
    const QList<ModuleListing> modules = ListModules(false, 0);
    if (modules.isEmpty())
        throw BindingError(BindingError::Kind::NoModule, "no Zorvek88 module found");
    const ModuleListing* chosen = nullptr;
    if (wanted.isEmpty()) {
        if (modules.size() > 1)
            throw BindingError(BindingError::Kind::ChooseModule,
                               QString("%1 modules found (%2): choose one with serial=")
                                   .arg(modules.size())
                                   .arg(Serials(modules)));
        chosen = &modules.first();
    } else {
        for (const ModuleListing& module : modules) {
            if (module.serial.compare(wanted, Qt::CaseInsensitive) == 0)
                chosen = &module;
        }
        if (!chosen)
            throw BindingError(
                BindingError::Kind::NotFound,
                QString("module %1 not found (found: %2)").arg(wanted, Serials(modules)));
    }
    path = chosen->path;
    serial = chosen->serial;
    product = chosen->product;
    ConnectTo();
}

void BindingSession::ConnectTo()
{
    realTimeReports = 0;
    restarting = false;
    streamAsked = false;
    repliesSeen.clear();
    ZorvekDRV::BriefOutcome outcome;
    {
        // The firmware check may write a whole image: a long call.
        py::gil_scoped_release release;
        outcome = zorvekDrv.ConnectBriefly(path, product, serial);
    }
    switch (outcome) {
    case ZorvekDRV::BriefOutcome::Connected:
        return;
    case ZorvekDRV::BriefOutcome::Restarting:
    case ZorvekDRV::BriefOutcome::Updated:
        restarting = true;
        return;
    case ZorvekDRV::BriefOutcome::UpdateFailed:
        ThrowIfLost("the firmware update");
        throw BindingError(BindingError::Kind::Failed,
                           QString("firmware update of module %1 failed: the image did not read "
                                   "back as written; the module stays in its boot loader")
                               .arg(serial));
    case ZorvekDRV::BriefOutcome::Unopenable:
        throw BindingError(BindingError::Kind::NoModule,
                           QString("module %1 cannot be opened").arg(serial));
    case ZorvekDRV::BriefOutcome::InUse:
        throw BindingError(BindingError::Kind::NoModule,
                           QString("module %1 is in use by another program").arg(serial));
    case ZorvekDRV::BriefOutcome::NoReply:
        break;
    }
    throw BindingError(BindingError::Kind::Failed, QString("module %1 did not answer").arg(serial));
}

void BindingSession::Reconnect(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The old handle fails on the first read after the module has gone.
    if (!RunLoop([] { return !zorvekDrv.IsConnected(); }, timeoutMs))
        throw BindingError(BindingError::Kind::Failed,
                           QString("module %1 did not restart").arg(serial));
    while (!clock.hasExpired(timeoutMs)) {
        for (const ModuleListing& module : ListModules(false, 0)) {
            if (module.serial == serial) {
                path = module.path;
                ConnectTo();
                return;
            }
        }
        QElapsedTimer pause;
        pause.start();
        RunLoop([&pause] { return pause.hasExpired(rescanMs); }, rescanMs);
    }
    throw BindingError(BindingError::Kind::Lost,
                       QString("module %1 did not come back after its restart").arg(serial));
}

void BindingSession::Reopen()
{
    OperatorPrompt* prompt = zorvekDrv.AttachedPrompt();
    zorvekDrv.Shutdown();
    zorvekDrv.SetPrompt(prompt);
    zorvekDrv.InitTimers(false);
    ConnectTo();
}

bool BindingSession::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    bool lost = false;
    const bool met = RunLoop(
        [&] {
            if (done())
                return true;
            lost = !zorvekDrv.IsConnected();
            return lost;
        },
        timeoutMs);
    return met && !lost;
}

bool BindingSession::ReadDriverValues(const std::function<void()>& request, int timeoutMs)
{
    repliesSeen.clear();
    request();
    return WaitFor(
        [this] {
            return repliesSeen.contains(ReplyType::registerImage) &&
                   repliesSeen.contains(ReplyType::otherSettings) &&
                   repliesSeen.contains(ReplyType::driverName);
        },
        timeoutMs);
}

bool BindingSession::ReadName(int timeoutMs)
{
    repliesSeen.remove(ReplyType::driverName);
    zorvekDrv.GetDriverName();
    return WaitFor([this] { return repliesSeen.contains(ReplyType::driverName); }, timeoutMs);
}

void BindingSession::AskRealTime()
{
    if (!streamAsked) {
        zorvekDrv.EnableRTStream();
        streamAsked = true;
    }
}

bool BindingSession::WaitForRealTime(int count, int timeoutMs)
{
    AskRealTime();
    const int target = realTimeReports + count;
    return WaitFor([&] { return realTimeReports >= target; }, timeoutMs);
}
