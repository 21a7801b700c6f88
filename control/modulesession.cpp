/*
 * Holds one module's connection for a script. Connect picks a listed module, and ConnectTo clears
 * the per-connection state before the device object's brief connect, whose result becomes an
 * Outcome. The device object's signals feed shared state: realTimeReports counts reports while
 * connected, repliesSeen collects reply types, and firmware progress becomes a percent. Every wait
 * goes through WaitFor, which runs the event loop until a condition holds, the link drops, the
 * interrupt flag is set or time runs out. Reading procedures first refuse a module in its boot
 * loader, and results turn into lost whenever the link has gone.
 */
#include "modulesession.h"

#include "openfailurehint.h"
#include "sessiontiming.h"

#include "config/trajectorydefaults.h"
#include "device/moduleprobe.h"
#include "device/reportlayout.h"
#include "device/zorvekdrv.h"
#include "firmware/imagelayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {
// How often the loop wakes up to look at its condition when nothing arrives.
constexpr int wakeUpMs = 5;
// The pause between bus scans while Reconnect waits for a restarted module to be listed again.
constexpr int rescanMs = 100;

// Joins the serials with ", " in listing order, for error messages.
QString Serials(const QList<ModuleListing>& modules)
{
    QStringList serials;
    for (const ModuleListing& module : modules)
        serials.append(module.serial);
    return serials.join(", ");
}
} // namespace

void ModuleSession::Prompt::information(const QString& title, const QString& text)
{
    // With no front end set, the box is dropped.
    if (frontEnd)
        frontEnd->information(title, text);
}

void ModuleSession::Prompt::warning(const QString& title, const QString& text)
{
    if (frontEnd)
        frontEnd->warning(title, text);
}

// The device object only asks about bringing the firmware up to date.
bool ModuleSession::Prompt::question(const QString&, const QString& text)
{
    // The text is kept for FirmwareQuestion(). The answer is the agreement set by
    // SetAgreeToUpdate, so the front end is never asked.
    lastQuestion = text;
    // Once a question has been answered with agreement, asked stays true.
    asked = asked || agree;
    return agree;
}

ModuleSession::ModuleSession(OperatorPrompt* frontEndPrompt)
    : controller(std::make_unique<ModuleController>())
{
    prompt.frontEnd = frontEndPrompt;
    // The wrapper is registered instead of the front end, so the one question is answered by the
    // agreement rather than shown.
    controller->SetPrompt(&prompt);
    // The window's switches as they stand at its start: a target, a limit
    // or a duty goes out as it is set; driver values only when written.
    controller->SetAutoUpdatePosition(true);
    controller->SetAutoUpdatePWM(true);
    controller->SetModeChangesOnReply(false);
    // Starts from the defaults before any connection. ConnectTo resets the records again for each
    // new one.
    controller->ResetRecords();

    connect(&Device(), &ZorvekDRV::newRTDataAvailable, this, [this] {
        // A disconnect announces zeroed values too; only reports count.
        if (Device().IsConnected()) {
            // WaitForRealTime and ReadStatus compare against this count.
            ++realTimeReports;
            emit realTimeReport();
        }
    });
    // Each reply is announced while its bytes are still in the input report.
    connect(&Device(), &ZorvekDRV::newDriverValuesAvailable, this,
            [this] { repliesSeen.insert(Device().LastReplyType()); });
    connect(&Device(), &ZorvekDRV::newFWProgressValueAvailable, this, [this](int progress) {
        // The formula treats progress as a subsector number. It is rebased to the first
        // application subsector and scaled over the application area. With first 32 and total 96,
        // progress 32 gives 1 % and progress 127 gives 100 %.
        const int first = ModuleFlash::firstApplicationSector * ModuleFlash::subsectorsPerSector;
        const int total = (ModuleFlash::lastSector + 1) * ModuleFlash::subsectorsPerSector - first;
        emit firmwareProgress((progress - first + 1) * 100 / total);
    });
    Device().InitTimers(false);
}

// The module is closed without a log line, and given back to the process.
ModuleSession::~ModuleSession()
{
    Device().Shutdown();
}

bool ModuleSession::Lost() const
{
    return !Device().IsConnected();
}

bool ModuleSession::InBootloader() const
{
    return Device().DeviceInfo().BootloaderMode;
}

// --- The link -------------------------------------------------------------------

Outcome ModuleSession::Connect(const QString& wanted)
{
    // The list is taken afresh on each call. An empty one ends with noModule before any choice is
    // made.
    const QList<ModuleListing> modules = ListModules(false, 0);
    if (modules.isEmpty())
        return Outcome::Of(Outcome::Kind::noModule, "no Zorvek88 module found");
    const ModuleListing* chosen = nullptr;
    if (wanted.isEmpty()) {
        if (modules.size() > 1)
            return Outcome::Of(
                Outcome::Kind::ambiguous,
                QString("%1 modules found (%2)").arg(modules.size()).arg(Serials(modules)));
        // A single module is taken without looking at its serial.
        chosen = &modules.first();
    } else {
        // The whole list is scanned, and a later case-insensitive match replaces an earlier one.
        // With duplicate serials, the last one listed wins.
        for (const ModuleListing& module : modules) {
            if (module.serial.compare(wanted, Qt::CaseInsensitive) == 0)
                chosen = &module;
        }
        if (!chosen)
            return Outcome::Of(
                Outcome::Kind::noModule,
                QString("module %1 not found (found: %2)").arg(wanted, Serials(modules)));
    }
    // Path, serial and product are kept so that Reopen and Reconnect can reach the same module
    // again.
    path = chosen->path;
    serial = chosen->serial;
    product = chosen->product;
    return ConnectTo();
}

Outcome ModuleSession::ConnectTo()
{
    // Every per-connection flag and record is cleared before the device is contacted, so nothing
    // from an earlier connection counts toward this one's waits.
    realTimeReports = 0;
    restarting = false;
    valuesRead = false;
    streamAsked = false;
    loadedTrajectory = false;
    targetSent.reset();
    repliesSeen.clear();
    prompt.lastQuestion.clear();
    controller->ResetRecords();
    switch (Device().ConnectBriefly(path, product, serial)) {
    case ZorvekDRV::BriefOutcome::Connected:
        return Outcome::Success();
    // A restart on the way, for or after an update, still counts as success. Restarting() tells
    // the caller to Reconnect.
    case ZorvekDRV::BriefOutcome::Restarting:
    case ZorvekDRV::BriefOutcome::Updated:
        restarting = true;
        return Outcome::Success();
    case ZorvekDRV::BriefOutcome::UpdateFailed:
        // A failed update that also dropped the link is reported as lost rather than failed.
        if (Lost())
            return Outcome::Of(
                Outcome::Kind::lost,
                QString("module %1 was lost during the firmware update").arg(serial));
        return Outcome::Of(Outcome::Kind::failed,
                           QString("firmware update of module %1 failed: the image did not read "
                                   "back as written; the module stays in its boot loader")
                               .arg(serial));
    case ZorvekDRV::BriefOutcome::Unopenable:
        return Outcome::Of(
            Outcome::Kind::noModule,
            QString("module %1 cannot be opened%2").arg(serial, OpenFailureHint(path)));
    case ZorvekDRV::BriefOutcome::InUse:
        return Outcome::Of(Outcome::Kind::noModule,
                           QString("module %1 is in use by another program").arg(serial));
    case ZorvekDRV::BriefOutcome::HeldHere:
        return Outcome::Of(Outcome::Kind::heldHere,
                           QString("module %1 is open already in this program").arg(serial));
    case ZorvekDRV::BriefOutcome::NoReply:
        // NoReply falls through to the timedOut result below.
        break;
    }
    return Outcome::Of(Outcome::Kind::timedOut, QString("module %1 did not answer").arg(serial));
}

void ModuleSession::SetLogger(Logger* newLogger)
{
    logger = newLogger;
    controller->SetLogger(logger);
}

Outcome ModuleSession::Reopen()
{
    Device().Shutdown(); // closes the link and forgets the prompt and the logger
    // The prompt and logger are set again before the timers start and the connect runs, so boxes
    // and log lines during the new connect reach them.
    controller->SetPrompt(&prompt);
    controller->SetLogger(logger);
    Device().InitTimers(false);
    return ConnectTo();
}

Outcome ModuleSession::Reconnect(int timeoutMs)
{
    // One clock covers both phases, so timeoutMs bounds leaving and coming back together.
    QElapsedTimer clock;
    clock.start();
    // The old handle fails on the first read after the module has gone.
    QTimer wakeUp;
    // The timer's ticks wake processEvents at least every wakeUpMs, so the condition is rechecked
    // even when nothing else arrives.
    wakeUp.start(wakeUpMs);
    while (Device().IsConnected() && !clock.hasExpired(timeoutMs))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Still connected when the budget is spent means the module never left the bus.
    if (Device().IsConnected())
        return Outcome::Of(Outcome::Kind::timedOut,
                           QString("module %1 did not restart").arg(serial));
    while (!clock.hasExpired(timeoutMs)) {
        for (const ModuleListing& module : ListModules(false, 0)) {
            // The serial was stored from a listing, so an exact match finds it. The path may
            // change across the restart and is taken anew.
            if (module.serial == serial) {
                path = module.path;
                return ConnectTo();
            }
        }
        QElapsedTimer pause;
        pause.start();
        // Events keep being handled during the pause between scans.
        while (!pause.hasExpired(rescanMs))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return Outcome::Of(Outcome::Kind::noModule,
                       QString("module %1 did not come back after its restart").arg(serial));
}

bool ModuleSession::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wakeUp;
    wakeUp.start(wakeUpMs);
    // done() is tested first, so a condition that already holds returns true even when the link is
    // lost or the wait is interrupted.
    while (!done()) {
        // Because interrupted is atomic, an Interrupt() from another thread ends the wait at the
        // next wake-up.
        if (!Device().IsConnected() || interrupted || clock.hasExpired(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

Outcome ModuleSession::LostDuring() const
{
    return Outcome::Of(Outcome::Kind::lost, QString("module %1 was lost").arg(serial));
}

Outcome ModuleSession::Checked(Outcome outcome) const
{
    if (Lost()) {
        Outcome lost = LostDuring();
        // The lost outcome keeps the notes gathered so far, but drops the original kind and
        // message.
        lost.notes = outcome.notes;
        return lost;
    }
    return outcome;
}

Outcome ModuleSession::NoReply(const QString& what) const
{
    if (Lost())
        return LostDuring();
    return Outcome::Of(Outcome::Kind::timedOut, "module " + serial + " " + what);
}

// --- Reading --------------------------------------------------------------------

Outcome ModuleSession::RefuseInBootloader() const
{
    if (Lost())
        return LostDuring();
    if (!InBootloader())
        return Outcome::Success();
    // With a valid current firmware behind it, a restart is all it needs.
    const DeviceInfoRecord& info = Device().DeviceInfo();
    Outcome refused =
        Outcome::Of(Outcome::Kind::refused, QString("module %1 is in its boot loader").arg(serial));
    // A restart is enough only when the signature is valid and the firmware is current. If either
    // is missing, an update is asked for.
    refused.bootloader = info.SignatureValid && info.FirmwareCurrent
                             ? Outcome::Bootloader::restart
                             : Outcome::Bootloader::updateFirmware;
    return refused;
}

Outcome ModuleSession::ReadValues()
{
    if (valuesRead)
        return Outcome::Success();
    return ReadValuesNow();
}

Outcome ModuleSession::ReadValuesNow()
{
    // An Outcome converts to true only when it is not done, so a refusal is returned as it stands.
    if (Outcome refused = RefuseInBootloader())
        return refused;
    // Cleared before the requests go out, so replies seen earlier cannot satisfy this wait.
    repliesSeen.clear();
    Device().GetDriverValues();
    Device().GetDriverName();
    const bool answered = WaitFor(
        [this] {
            // All three reply types must arrive within one valuesReplyMs. If any one is missing,
            // the result is a timeout, or lost if the link dropped.
            return repliesSeen.contains(ReplyType::registerImage) &&
                   repliesSeen.contains(ReplyType::otherSettings) &&
                   repliesSeen.contains(ReplyType::driverName);
        },
        SessionTiming::valuesReplyMs);
    if (!answered)
        return NoReply("did not send its driver values");
    // Set only on success, so ReadValues tries again after a failure.
    valuesRead = true;
    return Outcome::Success();
}

Outcome ModuleSession::ReadName()
{
    // Only the name reply is forgotten; the other reply types seen stay recorded.
    repliesSeen.remove(ReplyType::driverName);
    Device().GetDriverName();
    if (!WaitFor([this] { return repliesSeen.contains(ReplyType::driverName); },
                 SessionTiming::valuesReplyMs))
        return NoReply("did not send its name");
    return Outcome::Success();
}

Outcome ModuleSession::WaitForRealTime(int count)
{
    // The stream is asked for once per connection, because ConnectTo clears streamAsked.
    if (!streamAsked) {
        controller->EnableRealTimeStream();
        streamAsked = true;
    }
    // The target counts from now. With 3 reports already in and count 2, the wait ends at the
    // fifth. With count 0, it returns at once.
    const int target = realTimeReports + count;
    if (!WaitFor([&] { return realTimeReports >= target; }, SessionTiming::firstReportsMs))
        return NoReply("sent no real-time data");
    return Outcome::Success();
}

Outcome ModuleSession::WaitForReports(const std::function<bool()>& arrived, int timeoutMs)
{
    if (Outcome refused = RefuseInBootloader())
        return refused;
    // Queued reports are taken in first, and arrived() is tried before waiting, so a condition
    // already met needs no pass of the event loop.
    Device().USBRXTimerHandler();
    if (arrived() || WaitFor(arrived, timeoutMs))
        return Outcome::Success();
    // A timeoutMs of 2500 reads as "2.5 s".
    return NoReply(QString("sent no real-time data in %1 s").arg(timeoutMs / 1000.0));
}

Outcome ModuleSession::ReadStatus()
{
    if (Lost())
        return LostDuring();
    // The boot loader sends no real-time reports: only its identity is known.
    if (InBootloader())
        return Outcome::Success();
    Device().USBRXTimerHandler();
    // The name comes first. After it, only the reports still missing for a full history are waited
    // for, and none when enough have already been counted.
    if (Outcome failed = ReadName())
        return failed;
    // The window's voltage and temperature are the middle mean of five reports.
    return WaitForRealTime(qMax(0, RTDataRecord::historyLength - realTimeReports));
}
