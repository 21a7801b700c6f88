// The session's recording of the real-time stream and its firmware update.

#include "modulesession.h"
#include "sessiontiming.h"

#include "config/freshfile.h"
#include "device/productinfo.h"
#include "device/realtimerecorder.h"
#include "device/zorvekdrv.h"

#include <QElapsedTimer>

namespace {
// How late the host may take a report in without it counting as missed:
// the receive tick and the loop's wake-up, with room to spare.
constexpr int lateReportMs = 3 * SessionTiming::reportPeriodMs;

QString Carried()
{
    return QString::asprintf("0x%02X%02X", ModuleIdentity::firmwareVersionMajor,
                             ModuleIdentity::firmwareVersionMinor);
}
} // namespace

ModuleSession::Recording ModuleSession::Record(const QString& path, int durationMs)
{
    Recording result;
    // A path that cannot be written is refused before the module is asked for data.
    const QString pathProblem = OutputPathProblem(path);
    if (!pathProblem.isEmpty()) {
        result.outcome =
            Outcome::Of(Outcome::Kind::badPath, "cannot write " + path + ": " + pathProblem);
        return result;
    }
    if ((result.outcome = RefuseInBootloader()))
        return result;
    // The first reports fill the voltage and temperature filters; rows start
    // once the filtered values stand, so none shows a value still settling.
    if ((result.outcome = WaitForRealTime(qMax(0, RTDataRecord::historyLength - realTimeReports))))
        return result;
    RealTimeRecorder recorder;
    if (!recorder.Start(path, RealTimeRecorder::Writing::Fresh)) {
        result.outcome = Outcome::Of(Outcome::Kind::failed,
                                     "cannot write " + path + ": " + recorder.ErrorString());
        return result;
    }
    QString failure;
    QObject::connect(&recorder, &RealTimeRecorder::writeFailed,
                     [&failure](const QString& message) { failure = message; });
    // When the host took the first and the last report in: what lies between
    // is the stretch of the stream the rows should cover.
    QElapsedTimer clock;
    clock.start();
    qint64 firstMs = -1;
    qint64 lastMs = -1;
    connect(this, &ModuleSession::realTimeReport, &recorder, [&] {
        recorder.Append(Device().RTData());
        lastMs = clock.elapsed();
        if (firstMs < 0)
            firstMs = lastMs;
    });
    WaitFor([&] { return !failure.isEmpty(); }, durationMs);
    result.seconds = clock.elapsed() / 1000.0;
    // A recording without a row fails: an older file stays as it was.
    if (recorder.RowCount() == 0 && !Lost())
        recorder.Discard();
    result.rows = recorder.Stop();
    if (!failure.isEmpty()) {
        result.outcome = Outcome::Of(Outcome::Kind::failed, failure);
        return result;
    }
    if (Lost()) {
        result.outcome = LostDuring();
        result.outcome.notes.append(
            QString("Recording stopped: %1 reports written to %2.").arg(result.rows).arg(path));
        return result;
    }
    if (result.rows == 0) {
        result.outcome =
            NoReply(QString("sent no real-time data in %1 s").arg(result.seconds, 0, 'f', 1));
        return result;
    }
    // The module sends one report per period. Reports that the host took in
    // late still arrived; only a stretch longer than the reports written
    // can cover was missed.
    const qint64 coveredMs = lastMs - firstMs - lateReportMs;
    result.dropped =
        coveredMs < 0
            ? 0
            : qMax<qint64>(0, coveredMs / SessionTiming::reportPeriodMs + 1 - result.rows);
    result.outcome = Outcome::Success(QString("%1 reports written to %2 in %3 s; %4 dropped by "
                                              "the host.")
                                          .arg(result.rows)
                                          .arg(path)
                                          .arg(result.seconds, 0, 'f', 1)
                                          .arg(result.dropped));
    return result;
}

// The device object's check runs on connecting. From the application, an
// agreed check restarts the module into its boot loader, where the next
// check writes the image; from the boot loader it writes it at once.
// Either way the module restarts into its new firmware, which is checked
// before the update counts as done.
Outcome ModuleSession::UpdateFirmware()
{
    if (Lost())
        return LostDuring();
    if (FirmwareQuestion().isEmpty()) {
        if (InBootloader())
            return Outcome::Success("Module " + serial + " is in its boot loader with a valid " +
                                    Carried() + " firmware; nothing to update.");
        return Outcome::Success("Module " + serial + " runs firmware " + Carried() +
                                ", the version carried; nothing to update.");
    }
    if (!prompt.asked) {
        prompt.agree = true;
        const Outcome reopened = Reopen();
        prompt.agree = false;
        if (reopened)
            return reopened;
    }
    prompt.agree = false;
    // From the application: once into the boot loader, where the image is
    // written, once into the new firmware. From the boot loader: once.
    for (int restart = 0; restart < 2 && restarting; ++restart) {
        prompt.agree = true; // the boot loader's check writes the image
        const Outcome back = Reconnect(SessionTiming::restartMs);
        prompt.agree = false;
        if (back)
            return back;
    }
    if (Lost())
        return LostDuring();
    const DeviceInfoRecord& now = Device().DeviceInfo();
    if (now.BootloaderMode || !now.FirmwareCurrent)
        return Outcome::Of(Outcome::Kind::failed,
                           QString("firmware update of module %1 failed: it runs 0x%2%3%4")
                               .arg(serial)
                               .arg(now.AppVersionHigh, 2, 16, QChar('0'))
                               .arg(now.AppVersionLow, 2, 16, QChar('0'))
                               .arg(now.BootloaderMode ? " in its boot loader" : ""));
    return Outcome::Success("Module " + serial + " updated to firmware " + Carried() + ".");
}
