/*
 * Carries out zorvek88.Module's motion, driver and settings calls as jobs through
 * BoundModule::Run. Each job calls the ModuleSession and copies what it answers into locals, which
 * the function returns once Run is over. Values become Python objects only outside the jobs.
 * Settings from Python always pass through a settings file: Load checks it, has the session load
 * it and marks the module as holding loaded settings. WriteSettings needs that mark when it is
 * given no settings.
 */
#include "moduleactions.h"

#include "bindingerror.h"
#include "boundmodule.h"
#include "settingsbinding.h"

#include "config/settingsfields.h"
#include "control/modulesession.h"
#include "device/zorvekdrv.h"

#include <QTemporaryDir>

namespace py = pybind11;

namespace {
// A checked file into the working settings. shownAs: how an error names
// what was loaded (the file, or "settings").
void Load(BoundModule& module, const char* call, const QString& fileName, const QString& shownAs)
{
    // The check runs before anything reaches the session, so a refused file leaves the working
    // settings as they were.
    const QStringList problems = SettingsFileProblems(fileName);
    if (!problems.isEmpty())
        throw BindingError(BindingError::Kind::BadSettings, shownAs + ": " + problems.join("; "));
    module.Run(call, [&](ModuleSession& s) { return s.LoadSettingsFile(fileName); });
    // Set only after Run has returned, so a load that fails does not let a later write_settings()
    // without arguments go ahead.
    module.settingsLoaded = true;
}

py::object WorkingSettings(BoundModule& module, const char* call)
{
    // Copied on the module's thread, made into Python objects here.
    DriverSettingsRecord settings;
    TrajectoryData trajectory;
    module.Run(call, [&](ModuleSession& s) {
        settings = s.Controller().Settings();
        trajectory = s.Controller().Trajectory();
        return Outcome::Success();
    });
    return MakeSettings(SettingsValues(settings, trajectory));
}

bool HoldsTrajectoryKey(const py::dict& values)
{
    // A key that no field is found for is passed over, and one key of the TrajectorySettings group
    // is enough.
    for (const auto& item : values) {
        const SettingsFields::Field* field =
            SettingsFields::Find(QString::fromStdString(py::str(item.first).cast<std::string>()));
        if (field && QString(field->group) == "TrajectorySettings")
            return true;
    }
    return false;
}
} // namespace

namespace ModuleActions {

void Send(BoundModule& module, Command command, const char* call)
{
    module.Run(call, [command](ModuleSession& s) {
        switch (command) {
        case Command::enable:
            return s.Send(&ModuleController::EnableDriver);
        case Command::sleep:
            return s.Send(&ModuleController::SleepDriver);
        case Command::stop:
            return s.Send(&ModuleController::StopTrajectory);
        case Command::setHome:
            return s.SetHome();
        case Command::resetFaults:
            // resetFaults breaks out to the send after the switch, so every path of the job
            // returns an outcome.
            break;
        }
        return s.Send(&ModuleController::ResetFaults);
    });
}

int SetSpeed(BoundModule& module, int stepsPerSecond)
{
    int produced = 0;
    module.Run("set_speed()", [&](ModuleSession& s) {
        const ModuleSession::StepSpeed speed = s.SetStepSpeed(stepsPerSecond);
        produced = speed.produced;
        return speed.outcome;
    });
    return produced;
}

int MoveTo(BoundModule& module, int position, bool wait, std::optional<double> timeout)
{
    std::optional<int> timeoutMs;
    // The seconds are converted before the job, so any error of that conversion comes before the
    // module is sent anything; no timeout stays nullopt.
    if (timeout)
        timeoutMs = WaitMilliseconds(*timeout, "move_to()", "timeout");
    qint32 target = 0;
    module.Run("move_to()", [&](ModuleSession& s) {
        const ModuleSession::Move move = s.MoveTo(position, wait, timeoutMs);
        target = move.target;
        return move.outcome;
    });
    return target;
}

py::dict SetPwm(BoundModule& module, int dutyA, int dutyB, int frequency)
{
    PWMSettingsRecord pwm;
    module.Run("set_pwm()", [&](ModuleSession& s) {
        const Outcome outcome = s.SetPwm(dutyA, dutyB, frequency);
        // Read back from the controller after the send, so the dict holds the recorded values,
        // including the actual frequency rather than the one asked.
        pwm = s.Controller().PWM();
        return outcome;
    });
    py::dict result;
    result["duty_a"] = pwm.DutyA;
    result["duty_b"] = pwm.DutyB;
    result["frequency_hz"] = pwm.ActualFrequency;
    return result;
}

void Restart(BoundModule& module)
{
    module.Run("restart()", [](ModuleSession& s) { return s.Restart(); });
}

// The link is opened anew with the update agreed to; then, out of its boot
// loader, the module's values and stream, as on opening.
QString UpdateFirmware(BoundModule& module)
{
    QString done;
    module.Run("update_firmware()", [&](ModuleSession& s) {
        const Outcome updated = s.UpdateFirmware();
        done = updated.message;
        // A true outcome ends the job at once, as ReadValuesNow's does below; only a false outcome
        // with the module out of its boot loader goes on to read the values and wait for the
        // stream.
        if (updated || s.InBootloader())
            return updated;
        if (Outcome failed = s.ReadValuesNow())
            return failed;
        return s.WaitForRealTime(0);
    });
    return done;
}

py::object ReadSettings(BoundModule& module)
{
    module.Run("read_settings()", [](ModuleSession& s) { return s.ReadValuesNow(); });
    return WorkingSettings(module, "read_settings()");
}

py::object LoadSettings(BoundModule& module, const QString& fileName)
{
    Load(module, "load_settings()", fileName, fileName);
    return WorkingSettings(module, "load_settings()");
}

void WriteSettings(BoundModule& module, const py::object& given)
{
    const char* call = "write_settings()";
    bool trajectory = false;
    // One call: no other thread's call comes between the read, the load and the write.
    const auto held = module.Session(call).Hold();
    if (!given.is_none()) {
        // Keys left out keep the module's values: a file would give them
        // their defaults. Through a file all the same, so that the same
        // check and loader take them.
        const py::dict keys = SettingsDict(given);
        // ReadSettings reads the module now, so given {"StepMode": 2} every other key carries the
        // module's present value and only StepMode is replaced.
        py::dict values = SettingsDict(ReadSettings(module));
        for (const auto& [key, value] : keys)
            values[key] = value;
        // The folder lasts to the end of this block, past Load, and is removed with its file
        // there.
        QTemporaryDir folder;
        const QString file = folder.filePath("settings.zvs");
        WriteSettingsDict(values, file);
        Load(module, call, file, "settings");
        // Only the keys given decide whether the trajectory is written too, not the merged ones
        // read back from the module.
        trajectory = HoldsTrajectoryKey(keys);
    } else if (!module.settingsLoaded) {
        throw BindingError(BindingError::Kind::Usage,
                           "write_settings(): no settings to write (give them, or "
                           "load_settings() first)");
    }
    // With no settings given, whether the trajectory is written follows what the session reports
    // of the last loaded file.
    const bool fromFile = given.is_none();
    module.Run(call, [&](ModuleSession& s) {
        return s.WriteSettings("settings", trajectory || (fromFile && s.LoadedTrajectory()));
    });
}

void SaveSettings(BoundModule& module, const QString& fileName)
{
    module.Run("save_settings()", [&](ModuleSession& s) { return s.SaveSettingsFile(fileName); });
}

} // namespace ModuleActions
