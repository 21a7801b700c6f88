#include "cmdactions.h"

#include "cmdoutput.h"
#include "exitcodes.h"
#include "sessionfailure.h"

#include "config/freshfile.h"
#include "config/settingscheck.h"
#include "config/trajectorydefaults.h"
#include "control/writtenvalues.h"
#include "device/driverstatustexts.h"
#include "device/moduleprobe.h"
#include "device/modulestatus.h"
#include "device/realtimerecorder.h"
#include "device/zorvekdrv.h"
#include "motion/movetime.h"

#include <QElapsedTimer>

#include <cmath>

namespace {
constexpr int listReplyMs = 300;
constexpr int valuesReplyMs = 2000;
constexpr int firstReportsMs = 1000;
constexpr int restartMs = 10000;
// The module streams one real-time report every 10 ms.
constexpr int reportPeriodMs = 10;
// How late the host may take a report in without it counting as missed:
// the receive tick and the loop's wake-up, with room to spare.
constexpr int lateReportMs = 3 * reportPeriodMs;
// Status: the window's voltage and temperature are the middle mean of five reports.
constexpr int statusReports = RTDataRecord::historyLength;
constexpr int defaultPwmFrequency = 20000;
constexpr int progressSteps = 10;
} // namespace

CmdActions::CmdActions(const CmdRequest& request, ModuleController& controller)
    : request(request), controller(controller), prompt(request.updateFirmware && request.yes),
      results(request.json, request.StatusAlone())
{
}

int CmdActions::Run()
{
    const int code = RunActions();
    results.Finish(code == ExitCode::done ? QString() : LastError());
    return code;
}

int CmdActions::CheckOutputPaths()
{
    for (const QString& path : {request.recordFile, request.getSettingsFile}) {
        if (path.isEmpty())
            continue;
        const QString problem = OutputPathProblem(path);
        if (!problem.isEmpty()) {
            PrintError("cannot write " + path + ": " + problem);
            return ExitCode::badUsage;
        }
    }
    return ExitCode::done;
}

QVector<SettingsProblem> CmdActions::SettingsFileProblems(const QString& file)
{
    const QVector<SettingsProblem> problems =
        SettingsCheck::CheckSettingsFileToApply(file, SettingsLimits());
    for (const SettingsProblem& problem : problems) {
        if (problem.key.isEmpty())
            PrintError(SettingsCheck::ProblemLine(problem));
    }
    return problems;
}

int CmdActions::RunActions()
{
    int code = ExitCode::done;
    if ((code = CheckOutputPaths()) != ExitCode::done)
        return code;
    if (request.list && (code = List()) != ExitCode::done)
        return code;
    if (!request.checkSettingsFile.isEmpty() && (code = CheckSettings()) != ExitCode::done)
        return code;
    if (!request.NeedsModule())
        return ExitCode::done;

    // A bad file is refused before any module is touched.
    if (!request.settingsFile.isEmpty()) {
        const auto problems = SettingsFileProblems(request.settingsFile);
        for (const SettingsProblem& problem : problems) {
            if (!problem.key.isEmpty())
                PrintError(request.settingsFile + ": " + SettingsCheck::ProblemLine(problem));
        }
        if (!problems.isEmpty())
            return ExitCode::badUsage;
    }

    controller.SetPrompt(&prompt);
    controller.KeepTrajectory(DefaultTrajectorySettings());
    session = std::make_unique<ModuleSession>();
    // A module in its boot loader is updated while it connects.
    if (request.updateFirmware)
        ShowUpdateProgress();
    if ((code = Reported(session->Connect(request.serial))) != ExitCode::done)
        return code;
    if (!prompt.lastQuestion.isEmpty() && !request.updateFirmware)
        PrintNote("note: " + prompt.lastQuestion.section(" Click OK", 0, 0) +
                  " (see --update-firmware)");

    if (request.updateFirmware && (code = Checked("--update-firmware", UpdateFirmware())))
        return code;
    if (!request.settingsFile.isEmpty() && (code = Checked("--settings", WriteSettings())))
        return code;
    if (request.name && (code = Checked("--name", SetName())))
        return code;
    if (!request.getSettingsFile.isEmpty() && (code = Checked("--get-settings", GetSettings())))
        return code;
    if (request.resetFaults && (code = Send("--reset-faults", &ModuleController::ResetFaults)))
        return code;
    if (request.enable && (code = Send("--enable", &ModuleController::EnableDriver)))
        return code;
    if (request.sleep && (code = Send("--sleep", &ModuleController::SleepDriver)))
        return code;
    if (request.stop && (code = Send("--stop", &ModuleController::StopTrajectory)))
        return code;
    if (request.home && (code = Checked("--home", Home())))
        return code;
    if (request.speed && (code = Checked("--speed", Speed())))
        return code;
    if (request.position && (code = Checked("--position", Position())))
        return code;
    if (request.pwmA && (code = Checked("--pwm", Pwm())))
        return code;
    if (!request.recordFile.isEmpty() && (code = Checked("--record", Record())))
        return code;
    if (request.status && (code = Checked("--status", Status())))
        return code;
    if (request.restart) {
        controller.Restart();
        results.Add("restart", "Module " + session->Serial() + " is restarting.");
        if ((code = Checked("--restart", ExitCode::done)))
            return code;
    }
    return ExitCode::done;
}

int CmdActions::Send(const char* option, void (ModuleController::*action)())
{
    if (int code = RefuseInBootloader(option))
        return code;
    (controller.*action)();
    return Checked(option, ExitCode::done);
}

bool CmdActions::ModuleValuesRead()
{
    if (!valuesRead)
        valuesRead = session->ReadDriverValues(valuesReplyMs);
    return valuesRead;
}

int CmdActions::Checked(const char* option, int exitCode)
{
    if (exitCode != ExitCode::done) {
        results.Discard();
        return exitCode;
    }
    if (session->Lost()) {
        results.Discard();
        PrintError(QString("module %1 was lost during %2").arg(session->Serial(), option));
        return ExitCode::noModule;
    }
    results.Commit(QString(option).mid(2));
    return ExitCode::done;
}

int CmdActions::NoReply(const QString& what)
{
    if (session->Lost())
        return ExitCode::done;
    PrintError("module " + session->Serial() + " " + what);
    return ExitCode::failed;
}

QString CmdActions::ValuesNotWritten() const
{
    return SettingsCheck::ProblemsInOneLine(
        SettingsCheck::CheckDriverSettings(controller.Settings(), controller.Limits()));
}

bool CmdActions::InBootloader() const
{
    return zorvekDrv.DeviceInfo().BootloaderMode;
}

int CmdActions::RefuseInBootloader(const char* option)
{
    if (!InBootloader())
        return ExitCode::done;
    // With a valid current firmware behind it, a restart is all it needs.
    const DeviceInfoRecord& info = zorvekDrv.DeviceInfo();
    const bool startable = info.SignatureValid && info.FirmwareCurrent;
    PrintError(QString("%1: module %2 is in its boot loader; %3")
                   .arg(option, session->Serial(),
                        startable ? "its firmware is current: start it with --restart"
                                  : "bring its firmware up with --update-firmware --yes"));
    return ExitCode::failed;
}

bool CmdActions::WaitForRealTime(int count, int timeoutMs)
{
    if (!streamAsked) {
        controller.EnableRealTimeStream();
        streamAsked = true;
    }
    const int target = session->RealTimeReports() + count;
    return session->WaitFor([&] { return session->RealTimeReports() >= target; }, timeoutMs);
}

// --- Without a module ---------------------------------------------------------

int CmdActions::List()
{
    const QList<ModuleListing> modules = ListModules(true, listReplyMs);
    for (const ModuleListing& module : modules)
        results.Add("list", ListingLine(module));
    results.Commit("list");
    if (modules.isEmpty()) {
        PrintError("no Zorvek88 module found");
        return ExitCode::noModule;
    }
    return ExitCode::done;
}

// The problems with keys are the check's result, on stdout; a file that
// cannot be checked at all is an error.
int CmdActions::CheckSettings()
{
    const QString& file = request.checkSettingsFile;
    const auto problems = SettingsFileProblems(file);
    int keyProblems = 0;
    for (const SettingsProblem& problem : problems) {
        if (!problem.key.isEmpty()) {
            results.Add("check-settings", file + ": " + SettingsCheck::ProblemLine(problem));
            ++keyProblems;
        }
    }
    if (keyProblems > 0) {
        results.Commit("check-settings");
        PrintError(QString("%1 does not pass the check (%2 problem%3)")
                       .arg(file)
                       .arg(keyProblems)
                       .arg(keyProblems == 1 ? "" : "s"));
    }
    if (!problems.isEmpty())
        return ExitCode::badUsage;
    results.Add("check-settings", file + ": OK");
    results.Commit("check-settings");
    return ExitCode::done;
}

// --- Firmware -----------------------------------------------------------------

void CmdActions::ShowUpdateProgress()
{
    QObject::connect(
        &zorvekDrv, &ZorvekDRV::newFWProgressValueAvailable, session.get(), [this](int progress) {
            const int first =
                ModuleFlash::firstApplicationSector * ModuleFlash::subsectorsPerSector;
            const int total =
                (ModuleFlash::lastSector + 1) * ModuleFlash::subsectorsPerSector - first;
            const int percent = (progress - first + 1) * 100 / total;
            if (percent / progressSteps != progressShown) {
                progressShown = percent / progressSteps;
                PrintNote(QString("Writing firmware: %1 %").arg(percent));
            }
        });
}

// The device object's own check ran on connecting: the prompt agreed to an
// update only with --yes. From the application, the check has restarted the
// module into its boot loader, where the next check writes the image; from
// the boot loader it has written it already. Either way the module restarts
// into its new firmware, which is checked before the call says it is done.
int CmdActions::UpdateFirmware()
{
    const DeviceInfoRecord& info = zorvekDrv.DeviceInfo();
    const QString carried = QString::asprintf("0x%02X%02X", ModuleIdentity::firmwareVersionMajor,
                                              ModuleIdentity::firmwareVersionMinor);
    if (prompt.lastQuestion.isEmpty()) {
        if (info.BootloaderMode)
            results.Add("update-firmware", "Module " + session->Serial() +
                                               " is in its boot loader with a valid " + carried +
                                               " firmware; nothing to update (--restart starts "
                                               "it).");
        else
            results.Add("update-firmware", "Module " + session->Serial() + " runs firmware " +
                                               carried +
                                               ", the version carried; nothing to "
                                               "update.");
        return ExitCode::done;
    }
    if (!request.yes) {
        results.Add("update-firmware",
                    "Would update module " + session->Serial() + ": " + prompt.lastQuestion);
        results.Add("update-firmware", "Nothing was changed; run again with --yes to update.");
        return ExitCode::done;
    }

    // From the application: once into the boot loader, where the image is
    // written, once into the new firmware. From the boot loader: once. A
    // write that failed has been reported by the connection already.
    for (int restart = 0; restart < 2 && session->Restarting(); ++restart) {
        const int code = Reported(session->Reconnect(restartMs));
        if (code != ExitCode::done)
            return code;
    }
    if (session->Lost())
        return ExitCode::done; // Checked() reports it
    const DeviceInfoRecord& now = zorvekDrv.DeviceInfo();
    if (now.BootloaderMode || !now.FirmwareCurrent) {
        PrintError(QString("firmware update of module %1 failed: it runs 0x%2%3%4")
                       .arg(session->Serial())
                       .arg(now.AppVersionHigh, 2, 16, QChar('0'))
                       .arg(now.AppVersionLow, 2, 16, QChar('0'))
                       .arg(now.BootloaderMode ? " in its boot loader" : ""));
        return ExitCode::failed;
    }
    results.Add("update-firmware",
                "Module " + session->Serial() + " updated to firmware " + carried + ".");
    return ExitCode::done;
}

// --- Settings -----------------------------------------------------------------

// As the window's "Load settings from file" and "Write values to driver":
// the file goes onto the module's own values (a key it lacks keeps the
// module's value), a change of mode sends what the window sends for it, then
// the record, the name and the save go out.
int CmdActions::WriteSettings()
{
    if (int code = RefuseInBootloader("--settings"))
        return code;
    if (!ModuleValuesRead())
        return NoReply("did not send its driver values");
    if (!controller.LoadSettingsFile(request.settingsFile)) {
        PrintError("cannot load " + request.settingsFile);
        return ExitCode::badUsage;
    }
    settingsLoaded = true;
    if (session->Lost())
        return ExitCode::done; // Checked() reports it
    // The file passed its check, so the last check before sending refuses
    // nothing the file gave; a value the module held outside its set and
    // the file left alone is refused here, and nothing further goes out.
    switch (controller.WriteDriverValues()) {
    case ZorvekDRV::ValuesWrite::Written:
        break;
    case ZorvekDRV::ValuesWrite::Refused:
        PrintError("the settings of " + request.settingsFile +
                   " were not written: " + ValuesNotWritten());
        return ExitCode::failed;
    case ZorvekDRV::ValuesWrite::Busy:
        PrintError("the settings of " + request.settingsFile +
                   " were not written: the link is busy");
        return ExitCode::failed;
    case ZorvekDRV::ValuesWrite::NoModule:
        return ExitCode::done; // the lost module is reported by Checked()
    }
    if (session->Lost())
        return ExitCode::done; // Checked() reports it
    const QString name = controller.Settings().DriverName;
    const RegisterImage sent = controller.Device().Registers();
    const QByteArray nameBytes = controller.Device().SentNameBytes();

    // Read back what the module now holds: a write it did not take is not done.
    const DriverSettingsRecord loaded = controller.Settings();
    const TrajectoryData trajectory = controller.Trajectory();
    if (!session->ReadDriverValues(valuesReplyMs))
        return NoReply("did not answer the read-back");
    const QString notTaken =
        ValuesNotTaken(session->Serial(), sent, name, nameBytes, controller.Device().Registers(),
                       controller.Settings().DriverName);
    if (!notTaken.isEmpty()) {
        PrintError(notTaken);
        return ExitCode::failed;
    }
    // The times and the trajectory block stay as the file gave them, for
    // --get-settings and --position in the same call.
    controller.KeepDriverSettings(loaded);
    controller.KeepTrajectory(trajectory);
    results.Add("settings", "Settings " + request.settingsFile + " written to module " +
                                session->Serial() + " and stored.");
    return ExitCode::done;
}

// As the window writes a name: the whole record with it (128), the name
// (192) and the save (130), so the record must be the module's own first.
int CmdActions::SetName()
{
    if (int code = RefuseInBootloader("--name"))
        return code;
    if (!settingsLoaded && !ModuleValuesRead())
        return NoReply("did not send its driver values");
    switch (controller.WriteDriverName(*request.name)) {
    case ZorvekDRV::ValuesWrite::Written:
    case ZorvekDRV::ValuesWrite::NoModule: // the lost module is reported by Checked()
        return ExitCode::done;
    case ZorvekDRV::ValuesWrite::Refused:
        PrintError(QString("--name: module %1 holds driver values that are not written back "
                           "(%2); set them with --settings first")
                       .arg(session->Serial(), ValuesNotWritten()));
        return ExitCode::failed;
    case ZorvekDRV::ValuesWrite::Busy:
        PrintError("the name was not written: the link is busy");
        return ExitCode::failed;
    }
    return ExitCode::done;
}

int CmdActions::GetSettings()
{
    if (int code = RefuseInBootloader("--get-settings"))
        return code;
    if (!session->ReadDriverValues(valuesReplyMs))
        return NoReply("did not send its driver values");
    // Saved as the window saves what it read: the values as its boxes show
    // them, a reserved code as "not set". A fresh file: keys of an older
    // file there must not survive beside ours.
    const QString problem = WriteFreshFile(request.getSettingsFile, [this](const QString& file) {
        return controller.SaveSettingsFile(file);
    });
    if (!problem.isEmpty()) {
        PrintError("cannot write " + request.getSettingsFile + ": " + problem);
        return ExitCode::failed;
    }
    results.Add("get-settings", "Settings of module " + session->Serial() + " written to " +
                                    request.getSettingsFile + ".");
    return ExitCode::done;
}

// --- Motion -------------------------------------------------------------------

// The window's target box holds what it last sent, and "Set zero" sends the
// target 0 when the box held another. A call does not know what target the
// module holds (an earlier call may have left one): the target goes out as
// 0 first in any case, so that the motor does not run off after the new
// home, then "Set zero".
int CmdActions::Home()
{
    if (int code = RefuseInBootloader("--home"))
        return code;
    controller.SetTargetPosition(0);
    controller.SetHome();
    return ExitCode::done;
}

int CmdActions::Speed()
{
    if (int code = RefuseInBootloader("--speed"))
        return code;
    // The window's step control stands disabled in the stand-alone modes:
    // the module's own modes decide, or those of the file just written.
    if (!settingsLoaded && !ModuleValuesRead())
        return NoReply("did not send its driver values");
    const ModuleController::StepSpeed speed = controller.SetStepSpeed(*request.speed);
    if (speed.refused) {
        PrintError(QString("--speed: %1 on module %2 (see --settings)")
                       .arg(speed.reason, session->Serial()));
        return ExitCode::failed;
    }
    results.Add("speed", QString("Step speed set to %1 steps/s.").arg(speed.produced));
    return ExitCode::done;
}

int CmdActions::Position()
{
    if (int code = RefuseInBootloader("--position"))
        return code;
    // The speed profile goes with every move: the file's, or the module's own.
    if (!settingsLoaded && !ModuleValuesRead())
        return NoReply("did not send its driver values");
    const DriverSettingsRecord& s = controller.Settings();
    if (s.PWMMode || s.AutoRunMode || s.BINxButtonsMode) {
        PrintError(QString("--position: module %1 is in %2 mode; position moves need it out of "
                           "it (see --settings)")
                       .arg(session->Serial(), s.PWMMode       ? "DC-motor"
                                               : s.AutoRunMode ? "auto-run"
                                                               : "BINx buttons"));
        return ExitCode::failed;
    }
    // Held within the soft limits as the window's target box holds it,
    // and sent once the time the move may take is known.
    TrajectoryData move = controller.Trajectory();
    move.TargetPosition = *request.position;
    controller.KeepTrajectory(move);
    const TrajectoryData& t = controller.Trajectory();
    if (t.TargetPosition != *request.position)
        PrintNote(QString("note: --position %1 is outside the soft limits %2..%3; moving to %4")
                      .arg(*request.position)
                      .arg(t.PosLimitLower)
                      .arg(t.PosLimitUpper)
                      .arg(t.TargetPosition));
    if (!WaitForRealTime(1, firstReportsMs))
        return NoReply("sent no real-time data");
    const double seconds = MoveTime::MoveSeconds(
        std::abs(double(t.TargetPosition) - zorvekDrv.RTData().CurrentPosition), t);
    if (seconds < 0) {
        PrintError("--position: the module's speed profile cannot move (MaxSpeed, MaxAccel and "
                   "MaxDecel must be above 0)");
        return ExitCode::failed;
    }
    controller.WriteTrajectory();
    if (!request.wait) {
        results.Add("position", QString("Moving to position %1.").arg(t.TargetPosition));
        return ExitCode::done;
    }
    const double timeoutS = MoveTime::ArrivalTimeoutSeconds(seconds);
    const int target = t.TargetPosition;
    const bool arrived = session->WaitFor(
        [&] {
            return zorvekDrv.RTData().CurrentPosition == target &&
                   zorvekDrv.RTData().CurrentSpeed == 0;
        },
        int(timeoutS * 1000));
    if (session->Lost())
        return ExitCode::done;
    if (!arrived) {
        PrintError(QString("--position: timed out after %1 s waiting for position %2 (at %3)")
                       .arg(timeoutS, 0, 'f', 1)
                       .arg(target)
                       .arg(zorvekDrv.RTData().CurrentPosition));
        return ExitCode::failed;
    }
    results.Add("position", QString("Reached position %1.").arg(target));
    return ExitCode::done;
}

int CmdActions::Pwm()
{
    if (int code = RefuseInBootloader("--pwm"))
        return code;
    if (!WaitForRealTime(1, firstReportsMs))
        return NoReply("sent no real-time data");
    // Driving the bridges as PWM outputs with a stepper on them would spin
    // it uncontrolled: the mode is changed only through the settings.
    if (zorvekDrv.RTData().DriverMode != DriverMode::dcMotor) {
        PrintError(QString("--pwm: module %1 is not in DC-motor mode (it is in %2 mode); set "
                           "PWMMode=true with --settings first")
                       .arg(session->Serial(), DriverModeText(zorvekDrv.RTData().DriverMode)));
        return ExitCode::failed;
    }
    controller.KeepPWM(*request.pwmA, *request.pwmB,
                       request.pwmFrequency.value_or(defaultPwmFrequency));
    const PWMSettingsRecord& pwm = controller.PWM();
    controller.WritePWM();
    results.Add("pwm", QString("PWM duties A %1 %, B %2 % at %3 Hz.")
                           .arg(pwm.DutyA)
                           .arg(pwm.DutyB)
                           .arg(pwm.ActualFrequency));
    return ExitCode::done;
}

// --- Recording and status -----------------------------------------------------

int CmdActions::Record()
{
    if (int code = RefuseInBootloader("--record"))
        return code;
    // The first reports fill the voltage and temperature filters; rows start
    // once the filtered values stand, so none shows a value still settling.
    const int settling = qMax(0, statusReports - session->RealTimeReports());
    if (!WaitForRealTime(settling, firstReportsMs))
        return NoReply("sent no real-time data");
    RealTimeRecorder recorder;
    if (!recorder.Start(request.recordFile, RealTimeRecorder::Writing::Fresh)) {
        PrintError("cannot write " + request.recordFile + ": " + recorder.ErrorString());
        return ExitCode::failed;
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
    QObject::connect(session.get(), &ModuleSession::realTimeReport, &recorder, [&] {
        recorder.Append(zorvekDrv.RTData());
        lastMs = clock.elapsed();
        if (firstMs < 0)
            firstMs = lastMs;
    });
    const int durationMs = int(request.recordSeconds * 1000);
    session->WaitFor([&] { return !failure.isEmpty(); }, durationMs);
    const double seconds = clock.elapsed() / 1000.0;
    // A recording without a row fails: an older file stays as it was.
    if (recorder.RowCount() == 0 && !session->Lost())
        recorder.Discard();
    const qint64 rows = recorder.Stop();
    if (!failure.isEmpty()) {
        PrintError(failure);
        return ExitCode::failed;
    }
    if (session->Lost()) {
        PrintNote(QString("Recording stopped: %1 reports written to %2.")
                      .arg(rows)
                      .arg(request.recordFile));
        return ExitCode::done; // Checked() reports the loss
    }
    if (rows == 0)
        return NoReply(QString("sent no real-time data in %1 s").arg(seconds, 0, 'f', 1));
    // The module sends one report per period. Reports that the host took in
    // late still arrived; only a stretch longer than the reports written
    // can cover was missed.
    const qint64 coveredMs = lastMs - firstMs - lateReportMs;
    const qint64 dropped =
        coveredMs < 0 ? 0 : qMax<qint64>(0, coveredMs / reportPeriodMs + 1 - rows);
    results.Add("record", QString("%1 reports written to %2 in %3 s; %4 dropped by the host.")
                              .arg(rows)
                              .arg(request.recordFile)
                              .arg(seconds, 0, 'f', 1)
                              .arg(dropped));
    return ExitCode::done;
}

int CmdActions::Status()
{
    // The boot loader sends no real-time reports: only its identity is known.
    const bool live = !InBootloader();
    if (live && !session->ReadName(valuesReplyMs))
        return NoReply("did not send its name");
    if (live && !WaitForRealTime(statusReports, firstReportsMs))
        return NoReply("sent no real-time data");
    results.SetStatus(
        StatusObject(),
        live ? StatusText()
             : QString("Module %1 is in its boot loader; no live data.").arg(session->Serial()));
    return ExitCode::done;
}
