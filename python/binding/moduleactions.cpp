#include "moduleactions.h"

#include "bindingerror.h"
#include "boundmodule.h"
#include "settingsbinding.h"

#include "config/freshfile.h"
#include "control/modulecontroller.h"
#include "control/writtenvalues.h"
#include "device/zorvekdrv.h"
#include "motion/movetime.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace py = pybind11;

namespace {
constexpr int valuesReplyMs = 2000;
constexpr int firstReportsMs = 1000;
constexpr int restartMs = 10000;

[[noreturn]] void Fail(const QString& message)
{
    throw BindingError(BindingError::Kind::Failed, message);
}

// The open session, refused for a module in its boot loader as the command
// line refuses it.
BindingSession& Live(BoundModule& module, const char* call)
{
    BindingSession& session = module.Session(call);
    if (!zorvekDrv.DeviceInfo().BootloaderMode)
        return session;
    const DeviceInfoRecord& info = zorvekDrv.DeviceInfo();
    const bool startable = info.SignatureValid && info.FirmwareCurrent;
    Fail(QString("%1: module %2 is in its boot loader; %3")
             .arg(call, module.Serial(),
                  startable ? "its firmware is current: start it with restart()"
                            : "bring its firmware up with update_firmware()"));
}

void ReadValues(BoundModule& module, BindingSession& session, const char* call)
{
    // The controller takes the replies in as the working settings.
    module.Controller(call);
    if (!session.ReadDriverValues(valuesReplyMs)) {
        session.ThrowIfLost(call);
        Fail("module " + module.Serial() + " did not send its driver values");
    }
    module.valuesRead = true;
}

void WaitForReport(BoundModule& module, BindingSession& session, const char* call)
{
    if (!session.WaitForRealTime(1, firstReportsMs)) {
        session.ThrowIfLost(call);
        Fail("module " + module.Serial() + " sent no real-time data");
    }
}

// shownAs: how the error names what was loaded (the file, or "settings").
void CheckedLoad(BoundModule& module, const QString& fileName, const QString& shownAs)
{
    const QStringList problems = SettingsFileProblems(fileName);
    if (!problems.isEmpty())
        throw BindingError(BindingError::Kind::BadSettings, shownAs + ": " + problems.join("; "));
    // A file that passed its check loads without a line to tell.
    if (!module.Controller("load_settings()").LoadSettingsFile(fileName))
        throw BindingError(BindingError::Kind::BadSettings, "cannot load " + shownAs);
    module.Session("load_settings()").ThrowIfLost("load_settings()");
}

// The module's settings, read now, as the window shows them: the
// controller's working settings take them.
void ReadModuleSettings(BoundModule& module, const char* call)
{
    BindingSession& session = Live(module, call);
    ReadValues(module, session, call);
}
} // namespace

namespace ModuleActions {

void Send(BoundModule& module, Command command, const char* call)
{
    BindingSession& session = Live(module, call);
    ModuleController& controller = module.Controller(call);
    switch (command) {
    case Command::enable:
        controller.EnableDriver();
        break;
    case Command::sleep:
        controller.SleepDriver();
        break;
    case Command::stop:
        controller.StopTrajectory();
        break;
    case Command::setHome:
        controller.SetHome();
        break;
    case Command::resetFaults:
        controller.ResetFaults();
        break;
    }
    session.ThrowIfLost(call);
}

int SetSpeed(BoundModule& module, int stepsPerSecond)
{
    BindingSession& session = Live(module, "set_speed()");
    const ModuleController::StepSpeed speed =
        module.Controller("set_speed()").SetStepSpeed(stepsPerSecond);
    if (speed.refused)
        Fail("set_speed(): " + speed.reason);
    session.ThrowIfLost("set_speed()");
    return speed.produced;
}

int MoveTo(BoundModule& module, int position, bool wait, std::optional<double> timeout)
{
    const char* call = "move_to()";
    BindingSession& session = Live(module, call);
    ModuleController& controller = module.Controller(call);
    // The speed profile goes with every move: the module's own, or a file's
    // loaded over it.
    if (!module.valuesRead)
        ReadValues(module, session, call);
    // Where the window's position page or its target box is disabled.
    const ModeInterlock interlock = controller.Interlock();
    if (!interlock.positionPage || !interlock.targetControls) {
        const DriverSettingsRecord& s = controller.Settings();
        Fail(QString("move_to(): the target position is disabled in %1 mode")
                 .arg(s.PWMMode       ? "DC-motor"
                      : s.AutoRunMode ? "auto-run"
                                      : "BINx buttons"));
    }
    WaitForReport(module, session, call);
    const TrajectoryData& t = controller.Trajectory();
    if (MoveTime::MoveSeconds(0, t) < 0)
        Fail("move_to(): the speed profile cannot move (MaxSpeed, MaxAccel and MaxDecel must be "
             "above 0)");
    // Held within the soft limits, as the window's target box holds it, and
    // sent (177) as the box sends it with auto update.
    controller.SetTargetPosition(position);
    const int target = t.TargetPosition;
    const double seconds =
        MoveTime::MoveSeconds(std::abs(double(target) - zorvekDrv.RTData().CurrentPosition), t);
    session.ThrowIfLost(call);
    if (!wait)
        return target;
    const double timeoutS = timeout.value_or(MoveTime::ArrivalTimeoutSeconds(seconds));
    const bool arrived = session.WaitFor(
        [target] {
            return zorvekDrv.RTData().CurrentPosition == target &&
                   zorvekDrv.RTData().CurrentSpeed == 0;
        },
        int(timeoutS * 1000));
    session.ThrowIfLost(call);
    if (!arrived)
        Fail(QString("move_to(): timed out after %1 s waiting for position %2 (at %3)")
                 .arg(timeoutS, 0, 'f', 1)
                 .arg(target)
                 .arg(zorvekDrv.RTData().CurrentPosition));
    return target;
}

py::dict SetPwm(BoundModule& module, int dutyA, int dutyB, int frequency)
{
    const char* call = "set_pwm()";
    BindingSession& session = Live(module, call);
    ModuleController& controller = module.Controller(call);
    if (!module.valuesRead)
        ReadValues(module, session, call);
    // Driving the bridges as PWM outputs with a stepper on them would spin
    // it uncontrolled: the mode is changed only through the settings.
    // The window's PWM page, and DC-motor mode on top of it.
    if (!controller.Interlock().pwmPage || !controller.Settings().PWMMode)
        Fail("set_pwm(): the module is not in DC-motor mode; set PWMMode with write_settings() "
             "first");
    controller.EditPWM(dutyA, dutyB, frequency); // 176, as with auto update
    session.ThrowIfLost(call);
    const PWMSettingsRecord& pwm = controller.PWM();
    py::dict result;
    result["duty_a"] = pwm.DutyA;
    result["duty_b"] = pwm.DutyB;
    result["frequency_hz"] = pwm.ActualFrequency;
    return result;
}

void Restart(BoundModule& module)
{
    module.Controller("restart()").Restart();
}

// Not a controller action: the device object's firmware check runs when the
// module connects, and the controller's update is the operator's own, from
// the boot loader. So the link is opened anew with the prompt agreeing, as
// zorvek88-cmd --update-firmware --yes does. From the application the
// module restarts into its boot loader, where the next connection writes
// the image; from the boot loader it is written at once. Either way it
// restarts into the new firmware, which is checked before the call returns.
QString UpdateFirmware(BoundModule& module)
{
    BindingSession& session = module.Session("update_firmware()");
    const QString carried = QString::asprintf("0x%02X%02X", ModuleIdentity::firmwareVersionMajor,
                                              ModuleIdentity::firmwareVersionMinor);
    BindingPrompt& prompt = module.Prompt();
    prompt.lastQuestion.clear();
    prompt.agreeToUpdate = true;
    struct Decline
    {
        BindingPrompt& prompt;
        ~Decline() { prompt.agreeToUpdate = false; }
    } decline{prompt};
    session.Reopen();
    if (prompt.lastQuestion.isEmpty()) {
        session.AskRealTime();
        return "Module " + module.Serial() + " runs firmware " + carried +
               ", the version carried; nothing to update.";
    }
    for (int restart = 0; restart < 2 && session.Restarting(); ++restart)
        session.Reconnect(restartMs);
    session.ThrowIfLost("update_firmware()");
    const DeviceInfoRecord& now = zorvekDrv.DeviceInfo();
    if (now.BootloaderMode || !now.FirmwareCurrent)
        Fail(QString("firmware update of module %1 failed: it runs 0x%2%3%4")
                 .arg(module.Serial())
                 .arg(now.AppVersionHigh, 2, 16, QChar('0'))
                 .arg(now.AppVersionLow, 2, 16, QChar('0'))
                 .arg(now.BootloaderMode ? " in its boot loader" : ""));
    ReadValues(module, session, "update_firmware()");
    session.AskRealTime();
    return "Module " + module.Serial() + " updated to firmware " + carried + ".";
}

py::object ReadSettings(BoundModule& module)
{
    ReadModuleSettings(module, "read_settings()");
    const ModuleController& controller = module.Controller("read_settings()");
    return MakeSettings(SettingsValues(controller.Settings(), controller.Trajectory()));
}

py::object LoadSettings(BoundModule& module, const QString& fileName)
{
    BindingSession& session = Live(module, "load_settings()");
    if (!module.valuesRead)
        ReadValues(module, session, "load_settings()");
    CheckedLoad(module, fileName, fileName);
    const ModuleController& controller = module.Controller("load_settings()");
    return MakeSettings(SettingsValues(controller.Settings(), controller.Trajectory()));
}

void WriteSettings(BoundModule& module, const py::object& given)
{
    const char* call = "write_settings()";
    BindingSession& session = Live(module, call);
    ModuleController& controller = module.Controller(call);
    if (!given.is_none()) {
        // Keys left out keep the module's values: a file would give them
        // their defaults. Through a file all the same, so that the same
        // check and loader take them.
        py::dict values = SettingsDict(ReadSettings(module));
        for (const auto& [key, value] : SettingsDict(given))
            values[key] = value;
        QTemporaryDir folder;
        const QString file = folder.filePath("settings.zvs");
        WriteSettingsDict(values, file);
        CheckedLoad(module, file, "settings");
    } else if (!module.valuesRead) {
        Fail("write_settings(): no settings to write (give them, or load_settings() first)");
    }
    const QString name = controller.Settings().DriverName;
    switch (controller.WriteDriverValues()) { // 128, then 192 and 130
    case ZorvekDRV::ValuesWrite::Written:
        break;
    case ZorvekDRV::ValuesWrite::Refused:
        throw BindingError(BindingError::Kind::BadSettings,
                           "the settings were not written: a value is outside its valid set");
    case ZorvekDRV::ValuesWrite::Busy:
        Fail("the settings were not written: the link is busy");
    case ZorvekDRV::ValuesWrite::NoModule:
        session.ThrowIfLost(call);
        Fail("the settings were not written: no module");
    }
    session.ThrowIfLost(call);
    const RegisterImage sent = zorvekDrv.Registers();
    const QByteArray nameBytes = zorvekDrv.SentNameBytes();

    // Read back what the module now holds: a write it did not take is not
    // done. The trajectory block is the module's in the reply; the one
    // written stays the one the moves take.
    const TrajectoryData trajectory = controller.Trajectory();
    ReadValues(module, session, call);
    controller.KeepTrajectory(trajectory);
    const QString notTaken =
        ValuesNotTaken(module.Serial(), sent, name, nameBytes, zorvekDrv.Registers(),
                       controller.Settings().DriverName);
    if (!notTaken.isEmpty())
        Fail(notTaken);
}

void SaveSettings(BoundModule& module, const QString& fileName)
{
    // A path that cannot be written is refused before the module is read.
    const QString pathProblem = OutputPathProblem(fileName);
    if (!pathProblem.isEmpty())
        throw BindingError(BindingError::Kind::Usage,
                           "save_settings(): cannot write " + fileName + ": " + pathProblem);
    ReadModuleSettings(module, "save_settings()");
    // A fresh file: keys of an older file there must not survive beside
    // ours, and a failed write leaves the older file as it was.
    ModuleController& controller = module.Controller("save_settings()");
    const QString problem = WriteFreshFile(
        fileName, [&controller](const QString& file) { return controller.SaveSettingsFile(file); });
    if (!problem.isEmpty())
        Fail("cannot write " + fileName + ": " + problem);
}

} // namespace ModuleActions
