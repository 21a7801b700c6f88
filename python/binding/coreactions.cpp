#include "coreactions.h"

#include "bindingerror.h"
#include "boundmodule.h"
#include "pyconversion.h"
#include "settingsbinding.h"

#include "config/settingsfile.h"
#include "config/setuprules.h"
#include "device/driverstatustexts.h"
#include "device/incomingreports.h"
#include "device/zorvekdrv.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace py = pybind11;

namespace {
constexpr int valuesReplyMs = 2000;
constexpr int firstReportsMs = 1000;
constexpr int restartMs = 10000;
constexpr double arrivalMarginS = 2.0;
constexpr double arrivalSlack = 1.5;
// The registers that carry the driver values (all but STATUS).
constexpr int settingRegisters = RegisterImage::count - 1;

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

// Seconds a trapezoid move of distance steps takes at most, or -1 when the
// profile cannot move at all.
double MoveSeconds(double distance, const TrajectoryData& t)
{
    if (t.MaxSpeed <= 0 || t.MaxAccel <= 0 || t.MaxDecel <= 0)
        return -1;
    const double v = t.MaxSpeed;
    return distance / v + v / (2.0 * t.MaxAccel) + v / (2.0 * t.MaxDecel);
}

// shownAs: how the error names what was loaded (the file, or "settings").
void CheckedLoad(BoundModule& module, const QString& fileName, const QString& shownAs)
{
    const QStringList problems = SettingsFileProblems(fileName);
    if (!problems.isEmpty())
        throw BindingError(BindingError::Kind::BadSettings, shownAs + ": " + problems.join("; "));
    DriverSettingsRecord settings = zorvekDrv.DriverSettings();
    TrajectoryData block = zorvekDrv.Trajectory();
    // A file that passed its check loads without a line to tell.
    const bool loaded =
        ::LoadSettings(fileName, settings, block, module.Session("load_settings()").Limits(),
                       [](const QString&) {});
    if (!loaded)
        throw BindingError(BindingError::Kind::BadSettings, "cannot load " + fileName);
    zorvekDrv.SetDriverSettings(settings);
    zorvekDrv.SetTrajectory(block);
    module.settingsLoaded = true;
}
// The module's settings, read now, as its panels show them. The working
// settings take them unless a file or settings were loaded: the trajectory
// block goes out with each move and the module keeps its own, so the loaded
// profile stays the one the moves take.
void ReadModuleSettings(BoundModule& module, const char* call, DriverSettingsRecord& shown,
                        TrajectoryData& trajectory)
{
    BindingSession& session = Live(module, call);
    const DriverSettingsRecord working = zorvekDrv.DriverSettings();
    const TrajectoryData workingTrajectory = zorvekDrv.Trajectory();
    ReadValues(module, session, call);
    shown = zorvekDrv.DriverSettings();
    SetupRules::HoldAsShown(shown, SettingsLimits().FullScaleCurrentMax);
    trajectory = zorvekDrv.Trajectory();
    if (module.settingsLoaded) {
        zorvekDrv.SetDriverSettings(working);
        zorvekDrv.SetTrajectory(workingTrajectory);
    } else {
        zorvekDrv.SetDriverSettings(shown);
    }
}
} // namespace

namespace CoreActions {

void Send(BoundModule& module, Command command, const char* call)
{
    BindingSession& session = Live(module, call);
    switch (command) {
    case Command::enable:
        zorvekDrv.EnableDriver();
        break;
    case Command::sleep:
        zorvekDrv.SleepDriver();
        break;
    case Command::stop:
        zorvekDrv.StopTrajectory();
        break;
    case Command::setHome:
        zorvekDrv.SetHome();
        break;
    case Command::resetFaults:
        zorvekDrv.ResetFaults();
        break;
    }
    session.ThrowIfLost(call);
}

int SetSpeed(BoundModule& module, int stepsPerSecond)
{
    BindingSession& session = Live(module, "set_speed()");
    const int produced = zorvekDrv.SetStepFrequency(stepsPerSecond);
    session.ThrowIfLost("set_speed()");
    return produced;
}

void MoveTo(BoundModule& module, int position, bool wait, std::optional<double> timeout)
{
    const char* call = "move_to()";
    BindingSession& session = Live(module, call);
    // The speed profile goes with every move: the loaded one, or the module's own.
    if (!module.settingsLoaded)
        ReadValues(module, session, call);
    const DriverSettingsRecord& s = zorvekDrv.DriverSettings();
    if (s.PWMMode || s.AutoRunMode || s.BINxButtonsMode)
        Fail(QString("move_to(): module %1 is in %2 mode; position moves need it out of it")
                 .arg(module.Serial(), s.PWMMode       ? "DC-motor"
                                       : s.AutoRunMode ? "auto-run"
                                                       : "BINx buttons"));
    TrajectoryData move = zorvekDrv.Trajectory();
    move.TargetPosition = position;
    zorvekDrv.SetTrajectory(move);
    WaitForReport(module, session, call);
    const TrajectoryData& t = zorvekDrv.Trajectory();
    const double seconds =
        MoveSeconds(std::abs(double(t.TargetPosition) - zorvekDrv.RTData().CurrentPosition), t);
    if (seconds < 0)
        Fail("move_to(): the module's speed profile cannot move (MaxSpeed, MaxAccel and MaxDecel "
             "must be above 0)");
    zorvekDrv.WriteTrajectory();
    session.ThrowIfLost(call);
    if (!wait)
        return;
    const double timeoutS = timeout.value_or(seconds * arrivalSlack + arrivalMarginS);
    const bool arrived = session.WaitFor(
        [position] {
            return zorvekDrv.RTData().CurrentPosition == position &&
                   zorvekDrv.RTData().CurrentSpeed == 0;
        },
        int(timeoutS * 1000));
    session.ThrowIfLost(call);
    if (!arrived)
        Fail(QString("move_to(): timed out after %1 s waiting for position %2 (at %3)")
                 .arg(timeoutS, 0, 'f', 1)
                 .arg(position)
                 .arg(zorvekDrv.RTData().CurrentPosition));
}

py::dict SetPwm(BoundModule& module, int dutyA, int dutyB, int frequency)
{
    const char* call = "set_pwm()";
    BindingSession& session = Live(module, call);
    WaitForReport(module, session, call);
    // Driving the bridges as PWM outputs with a stepper on them would spin
    // it uncontrolled: the mode is changed only through the settings.
    if (zorvekDrv.RTData().DriverMode != DriverMode::dcMotor)
        Fail(QString("set_pwm(): module %1 is not in DC-motor mode (it is in %2 mode); set "
                     "PWMMode with write_settings() first")
                 .arg(module.Serial(), DriverModeText(zorvekDrv.RTData().DriverMode)));
    PWMSettingsRecord asked = zorvekDrv.PWM();
    asked.DutyA = dutyA;
    asked.DutyB = dutyB;
    asked.Frequency = frequency;
    zorvekDrv.SetPWM(asked);
    zorvekDrv.CalcPWMSettings();
    zorvekDrv.WritePWM();
    session.ThrowIfLost(call);
    const PWMSettingsRecord& pwm = zorvekDrv.PWM();
    py::dict result;
    result["duty_a"] = pwm.DutyA;
    result["duty_b"] = pwm.DutyB;
    result["frequency_hz"] = pwm.ActualFrequency;
    return result;
}

void Restart(BoundModule& module)
{
    module.Session("restart()");
    zorvekDrv.RestartDevice();
}

// The firmware check runs when the module connects: the link is opened anew
// with the prompt agreeing. From the application the module restarts into
// its boot loader, where the next connection writes the image; from the
// boot loader it is written at once. Either way it restarts into the new
// firmware, which is checked before the call returns.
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
    DriverSettingsRecord shown;
    TrajectoryData trajectory;
    ReadModuleSettings(module, "read_settings()", shown, trajectory);
    return MakeSettings(SettingsValues(shown, trajectory));
}

py::object LoadSettings(BoundModule& module, const QString& fileName)
{
    BindingSession& session = Live(module, "load_settings()");
    if (!module.valuesRead)
        ReadValues(module, session, "load_settings()");
    CheckedLoad(module, fileName, fileName);
    return MakeSettings(SettingsValues(zorvekDrv.DriverSettings(), zorvekDrv.Trajectory()));
}

void WriteSettings(BoundModule& module, const py::object& given)
{
    const char* call = "write_settings()";
    BindingSession& session = Live(module, call);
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
    }
    DriverSettingsRecord settings = zorvekDrv.DriverSettings();
    // The window holds the values in its boxes and derives the register
    // codes through its sliders; here the same rules run on the record.
    SetupRules::HoldAsShown(settings, SettingsLimits().FullScaleCurrentMax);
    SetupRules::DeriveCodes(settings);
    zorvekDrv.SetDriverSettings(settings);
    const QString name = settings.DriverName;
    switch (zorvekDrv.WriteDriverValues(session.Limits())) {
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
    zorvekDrv.SetDriverName(name);
    zorvekDrv.SaveDriverValues();
    session.ThrowIfLost(call);
    const RegisterImage sent = zorvekDrv.Registers();

    // Read back what the module now holds: a write it did not take is not done.
    const DriverSettingsRecord loaded = zorvekDrv.DriverSettings();
    const TrajectoryData trajectory = zorvekDrv.Trajectory();
    ReadValues(module, session, call);
    for (int i = 0; i < settingRegisters; ++i) {
        if ((zorvekDrv.Registers().Register[i] & 0xFFF) != (sent.Register[i] & 0xFFF))
            Fail(QString("module %1 did not take the settings (register %2 reads 0x%3, 0x%4 was "
                         "sent)")
                     .arg(module.Serial())
                     .arg(i)
                     .arg(zorvekDrv.Registers().Register[i], 3, 16, QChar('0'))
                     .arg(sent.Register[i], 3, 16, QChar('0')));
    }
    if (zorvekDrv.DriverSettings().DriverName != DriverNameAsStored(name))
        Fail(QString("module %1 did not take the name \"%2\"").arg(module.Serial(), name));
    // The times and the trajectory block stay as written, for the moves.
    zorvekDrv.SetDriverSettings(loaded);
    zorvekDrv.SetTrajectory(trajectory);
    module.settingsLoaded = true;
}

void SaveSettings(BoundModule& module, const QString& fileName)
{
    DriverSettingsRecord shown;
    TrajectoryData trajectory;
    ReadModuleSettings(module, "save_settings()", shown, trajectory);
    // A fresh file: keys of an older file there must not survive beside ours.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        Fail("cannot write " + fileName + ": it cannot be replaced");
    if (!::SaveSettings(fileName, shown, trajectory))
        Fail("cannot write " + fileName);
}

} // namespace CoreActions
