#include "control/modulecontroller.h"

#include "config/configurationstore.h"
#include "config/controltext.h"
#include "config/settingsfields.h"
#include "config/settingsfile.h"
#include "config/setuprules.h"
#include "config/trajectorydefaults.h"
#include "device/operatorprompt.h"
#include "device/reportlayout.h"
#include "firmware/firmwareupdater.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

namespace {
// The module answers one request at a time: the name request waits until
// the values request has been taken in.
constexpr int readRequestGapMs = 50;
} // namespace

ModuleController::ModuleController(QObject* parent) : QObject(parent)
{
    // Each device-info reply of this device, on connection or asked for,
    // gets the firmware check, whichever front end holds the controller.
    FirmwareUpdater::Install(device);
    connect(&device, &ZorvekDRV::newDriverValuesAvailable, this,
            &ModuleController::DriverValuesArrived, Qt::DirectConnection);
    connect(
        &device, &ZorvekDRV::driverValuesRead, this,
        [this](const DriverSettingsRecord& asRead) {
            reported = asRead;
            hasReported = true;
            const QString line = ZorvekDRV::ReadValuesLine(asRead, limits);
            if (!line.isEmpty())
                Log(line);
        },
        Qt::DirectConnection);
}

void ModuleController::SetLogger(Logger* logger)
{
    device.SetLogger(logger);
}

void ModuleController::SetPrompt(OperatorPrompt* prompt)
{
    device.SetPrompt(prompt);
}

void ModuleController::Log(const QString& line)
{
    device.Log(line);
}

ModeInterlock ModuleController::Interlock() const
{
    const DriverSettingsRecord& s = Settings();
    return ModeInterlockFor(s.PWMMode, s.BINxButtonsMode, s.AutoRunMode);
}

bool ModuleController::DiffersFromModule() const
{
    if (!hasReported)
        return false;
    const TrajectoryData none;
    for (const SettingsFields::Field& field : SettingsFields::All()) {
        if (QString(field.group) == "DriverSettings" &&
            field.get(Settings(), none) != field.get(reported, none))
            return true;
    }
    return false;
}

// --- Rules --------------------------------------------------------------------

// What the setup panel's widgets hold: a list index outside its list is
// "not set" (-1), a number within its box's range, the values as the boxes
// show them, the codes that follow.
void ModuleController::Apply(DriverSettingsRecord& s) const
{
    TrajectoryData unused;
    for (const SettingsFields::Field& field : SettingsFields::All()) {
        if (QString(field.group) != "DriverSettings" || field.kind != SettingsFields::Kind::Integer)
            continue;
        const qint64 value = field.get(s, unused).toLongLong();
        if (field.isList && (value < 0 || value > field.maximum))
            field.set(s, unused, -1);
        else if (!field.isList)
            field.set(s, unused,
                      qBound(qint64(field.minimum), value, qint64(field.Maximum(limits))));
    }
    // The bridges cannot be PWM outputs and take the buttons' steps at once:
    // DC-motor mode clears BINx buttons mode, as the setup panel shows it.
    if (s.PWMMode)
        s.BINxButtonsMode = false;
    SetupRules::HoldAsShown(s, limits.FullScaleCurrentMax);
    SetupRules::DeriveCodes(s);
}

// What the position panel's controls hold: each number within its box's
// range, the limits in order, the target within them, the requested speed
// within MaxSpeed and signed by the auto-run direction.
void ModuleController::Apply(TrajectoryData& t) const
{
    DriverSettingsRecord unused;
    for (const SettingsFields::Field& field : SettingsFields::All()) {
        if (QString(field.group) != "TrajectorySettings" ||
            field.kind != SettingsFields::Kind::Integer)
            continue;
        const qint64 value = field.get(unused, t).toLongLong();
        field.set(unused, t, qBound(qint64(field.minimum), value, qint64(field.Maximum(limits))));
    }
    t.PosLimitUpper = std::max(t.PosLimitUpper, t.PosLimitLower);
    t.TargetPosition = std::max(t.PosLimitLower, std::min(t.TargetPosition, t.PosLimitUpper));
    const qint32 magnitude = std::min(std::abs(t.RequestedSpeed), std::max(t.MaxSpeed, 0));
    t.RequestedSpeed = t.AutoRunInvertDirection ? -magnitude : magnitude;
}

// --- Driver setup -------------------------------------------------------------

void ModuleController::KeepDriverSettings(const DriverSettingsRecord& shown)
{
    DriverSettingsRecord s = shown;
    Apply(s);
    device.SetDriverSettings(s);
    // Before the first whole block the record may be another front end's.
    if (applied)
        applied = s;
}

void ModuleController::EditDriverSettings(const DriverSettingsRecord& edited)
{
    KeepDriverSettings(edited);
    DriverSettingsEdited();
}

void ModuleController::ResetRecords()
{
    device.SetDriverSettings(DriverSettingsRecord());
    device.SetTrajectory(DefaultTrajectorySettings());
    device.SetPWM(PWMSettingsRecord());
    hasReported = false;
    reported = DriverSettingsRecord();
    hasReportedTrajectory = false;
    reportedTrajectory = TrajectoryData();
    applied.reset();
}

void ModuleController::DriverSettingsEdited()
{
    // Editing without a module is usual and stays quiet; a busy link is not.
    if (autoApply && device.WriteDriverValues(limits) == ZorvekDRV::ValuesWrite::Busy)
        Log(ZorvekDRV::NotWrittenLine(ZorvekDRV::ValuesWrite::Busy));
}

ZorvekDRV::ValuesWrite ModuleController::SendDriverValues()
{
    const ZorvekDRV::ValuesWrite outcome = device.WriteDriverValues(limits);
    const QString notWritten = ZorvekDRV::NotWrittenLine(outcome);
    if (!notWritten.isEmpty())
        Log(notWritten);
    return outcome;
}

// Values refused by the check (logged) or not taken by a busy link are
// neither named nor saved in the module: all or nothing.
ZorvekDRV::ValuesWrite ModuleController::WriteDriverValues()
{
    const ZorvekDRV::ValuesWrite outcome = SendDriverValues();
    if (outcome == ZorvekDRV::ValuesWrite::Written) {
        device.SetDriverName(Settings().DriverName);
        device.SaveDriverValues();
    }
    return outcome;
}

ZorvekDRV::ValuesWrite ModuleController::WriteDriverName(const QString& name)
{
    DriverSettingsRecord s = Settings();
    s.DriverName = name;
    KeepDriverSettings(s);
    return WriteDriverValues();
}

void ModuleController::ReadDriverValues()
{
    device.DelayMs(readRequestGapMs);
    device.GetDriverValues();
    device.DelayMs(readRequestGapMs);
    device.GetDriverName();
}

void ModuleController::ResetFaults()
{
    device.ResetFaults();
}

// A reply replaces the record before anyone has seen it: the front ends
// show it, then its change of mode is sent as for any block.
void ModuleController::DriverValuesArrived()
{
    if (device.LastReplyType() == ReplyType::otherSettings)
        TrajectoryArrived();
    const std::optional<DriverSettingsRecord> before = applied;
    DriverSettingsRecord s = Settings();
    Apply(s);
    device.SetDriverSettings(s);
    // Only the register image carries the modes: a name or trajectory reply
    // that comes first is no block to start from.
    if (applied || device.LastReplyType() == ReplyType::registerImage)
        applied = s;
    emit blockLoaded();
    if (modeChangesOnReply)
        ApplyModeChanges(before);
    emit driverValuesReceived();
}

// The module's trajectory takes the position panel's rules as any block
// does: a value outside its box's range is held within it, the requested
// speed within MaxSpeed with the direction's sign.
void ModuleController::TrajectoryArrived()
{
    reportedTrajectory = Trajectory();
    hasReportedTrajectory = true;
    KeepTrajectory(Trajectory());
}

ModuleController::MotionStop ModuleController::StopForReportedMode() const
{
    switch (device.RTData().DriverMode) {
    case DriverMode::stepDir:
        return MotionStop::stepSpeed;
    case DriverMode::dcMotor:
        return MotionStop::pwm;
    case DriverMode::trajectory:
    case DriverMode::binxUpDown:
    case DriverMode::autoRun:
        return MotionStop::trajectory;
    default:
        break;
    }
    return MotionStop::none;
}

bool ModuleController::ConnectChosen(const QByteArray& path)
{
    return device.ConnectChosen(path);
}

// --- Configurations and settings files ----------------------------------------

bool ModuleController::ApplyConfiguration(int index)
{
    if (!configurations || index < 0 || index >= configurations->Count())
        return false;
    const std::optional<DriverSettingsRecord> before = applied;
    device.List2DrvSettings(configurations->Texts().at(index));
    KeepDriverSettings(Settings());
    applied = Settings();
    KeepTrajectory(configurations->Block(index));
    emit blockLoaded();
    ApplyModeChanges(before);
    return true;
}

int ModuleController::StoreConfiguration(const QString& name)
{
    if (!configurations)
        return -1;
    const int index = configurations->Upsert(name, device.DrvSettings2List(), Trajectory());
    if (index < 0)
        Log(QString("Configuration list is full (%1 entries): \"%2\" was not stored.")
                .arg(configurationCapacity)
                .arg(EscapeControls(name)));
    return index;
}

bool ModuleController::LoadSettingsFile(const QString& path)
{
    const std::optional<DriverSettingsRecord> before = applied;
    DriverSettingsRecord settings = Settings();
    TrajectoryData trajectory = Trajectory();
    if (!LoadSettings(path, settings, trajectory, limits,
                      [this](const QString& line) { Log(line); }))
        return false;
    // The target and the live position stay as they are.
    trajectory.TargetPosition = Trajectory().TargetPosition;
    trajectory.CurrentPosition = Trajectory().CurrentPosition;
    trajectory.CurrentSpeed = Trajectory().CurrentSpeed;
    KeepDriverSettings(settings);
    applied = Settings();
    KeepTrajectory(trajectory);
    emit blockLoaded();
    ApplyModeChanges(before);
    return true;
}

bool ModuleController::SaveSettingsFile(const QString& path) const
{
    return SaveSettings(path, Settings(), Trajectory());
}

void ModuleController::ApplyModeChanges(const std::optional<DriverSettingsRecord>& before)
{
    if (!before)
        return;
    if (before->AutoRunMode && !Settings().AutoRunMode)
        LeaveAutoRun();
    if (before->PWMMode != Settings().PWMMode)
        SetDCMotorMode(Settings().PWMMode);
}

// --- Position control ---------------------------------------------------------

void ModuleController::KeepTrajectory(const TrajectoryData& shown)
{
    TrajectoryData t = shown;
    Apply(t);
    device.SetTrajectory(t);
}

bool ModuleController::EditTrajectory(const TrajectoryData& edited)
{
    KeepTrajectory(edited);
    return TrajectoryEdited();
}

bool ModuleController::TrajectoryEdited()
{
    return !autoUpdatePosition || device.WriteTrajectory();
}

bool ModuleController::SetTargetPosition(qint32 position)
{
    TrajectoryData t = Trajectory();
    t.TargetPosition = position;
    const bool sent = EditTrajectory(t);
    emit trajectoryChanged();
    return sent;
}

void ModuleController::StepTargetPosition(qint32 steps)
{
    const qint64 target = qint64(Trajectory().TargetPosition) + steps;
    SetTargetPosition(qint32(qBound(qint64(INT32_MIN), target, qint64(INT32_MAX))));
}

void ModuleController::SetPositionLimits(qint32 lower, qint32 upper)
{
    TrajectoryData t = Trajectory();
    t.PosLimitLower = lower;
    t.PosLimitUpper = upper;
    EditTrajectory(t);
    emit trajectoryChanged();
}

void ModuleController::SetSpeedProfile(qint32 maxSpeed, qint32 maxAccel, qint32 maxDecel)
{
    TrajectoryData t = Trajectory();
    t.MaxSpeed = maxSpeed;
    t.MaxAccel = maxAccel;
    t.MaxDecel = maxDecel;
    EditTrajectory(t);
    emit trajectoryChanged();
}

void ModuleController::SetRequestedSpeed(qint32 speed)
{
    TrajectoryData t = Trajectory();
    t.RequestedSpeed = speed;
    EditTrajectory(t);
    emit trajectoryChanged();
}

bool ModuleController::WriteTrajectory()
{
    return device.WriteTrajectory();
}

bool ModuleController::WriteTrajectoryHolding(qint32 target)
{
    TrajectoryData t = Trajectory();
    t.TargetPosition = target;
    device.SetTrajectory(t);
    return device.WriteTrajectory();
}

void ModuleController::StopTrajectory()
{
    device.StopTrajectory();
}

void ModuleController::SetHome()
{
    // As the target box does, only a target that changes is sent.
    TrajectoryData t = Trajectory();
    t.TargetPosition = 0;
    Apply(t);
    if (t.TargetPosition != Trajectory().TargetPosition)
        SetTargetPosition(0);
    device.SetHome();
}

void ModuleController::SetAutoRunMode(bool on)
{
    DriverSettingsRecord s = Settings();
    s.AutoRunMode = on;
    KeepDriverSettings(s);
    TrajectoryEdited();
    if (!on)
        LeaveAutoRun();
}

void ModuleController::SetBINxButtonsMode(bool on)
{
    DriverSettingsRecord s = Settings();
    s.BINxButtonsMode = on;
    KeepDriverSettings(s);
    TrajectoryEdited();
}

void ModuleController::LeaveAutoRun()
{
    device.StopTrajectory();
    device.SetHome();
}

void ModuleController::TestButton(int button)
{
    device.TestButtons(button);
}

// --- DC-motor PWM control -----------------------------------------------------

void ModuleController::KeepPWM(int dutyA, int dutyB, int frequency)
{
    PWMSettingsRecord request = PWM();
    request.DutyA = dutyA;
    request.DutyB = dutyB;
    request.Frequency = frequency;
    device.SetPWM(request);
    device.CalcPWMSettings();
}

bool ModuleController::EditPWM(int dutyA, int dutyB, int frequency)
{
    KeepPWM(dutyA, dutyB, frequency);
    return PWMEdited();
}

bool ModuleController::PWMEdited()
{
    return !autoUpdatePWM || device.WritePWM();
}

bool ModuleController::WritePWM()
{
    return device.WritePWM();
}

QString ModuleController::PWMRefusal() const
{
    const DriverSettingsRecord& s = Settings();
    if (!Interlock().pwmPage)
        return QString("the module is not in DC-motor mode: the \"DC motor control\" tab is "
                       "disabled in %1 mode")
            .arg(s.AutoRunMode ? "auto-run" : "BINx buttons");
    // Driving the bridges as PWM outputs with a stepper on them would spin
    // it uncontrolled: only DC-motor mode drives them.
    if (!s.PWMMode)
        return "the module is not in DC-motor mode";
    return {};
}

void ModuleController::StopPWM()
{
    KeepPWM(0, 0, PWM().Frequency);
    device.WritePWM();
    emit pwmChanged();
}

void ModuleController::SetDCMotorMode(bool on)
{
    if (OperatorPrompt* prompt = device.AttachedPrompt()) {
        if (on)
            prompt->information("PWM Information",
                                "Please make sure DC motor is connected to output terminals!!! "
                                "Driver will be stopped.");
        else
            prompt->warning("PWM warning",
                            "Please make sure STEPPER MOTOR is now connected to output terminals. "
                            "DC motor can suddenly move with fast speed. Driver will be stopped.");
    }
    Log(on ? "Enabling PWMs." : "Disabling PWMs.");
    // Each duty that was not 0 goes to 0 on its own (sent with auto update)
    // before the driver sleeps.
    if (PWM().DutyA != 0) {
        EditPWM(0, PWM().DutyB, PWM().Frequency);
        emit pwmChanged();
    }
    if (PWM().DutyB != 0) {
        EditPWM(PWM().DutyA, 0, PWM().Frequency);
        emit pwmChanged();
    }
    if (Settings().PWMMode != on) {
        DriverSettingsRecord s = Settings();
        s.PWMMode = on;
        KeepDriverSettings(s);
        emit settingsChanged();
    }
    device.SleepDriver();
    SendDriverValues();
    emit dcMotorModeSwitched(on);
}

// --- Step/Dir speed control ---------------------------------------------------

ModuleController::StepSpeed ModuleController::SetStepSpeed(int stepsPerS)
{
    StepSpeed result;
    const DriverSettingsRecord& s = Settings();
    if (!Interlock().stepDirPage) {
        result.refused = true;
        result.reason = QString("the \"Step control\" tab is disabled in %1 mode")
                            .arg(s.PWMMode       ? "DC-motor"
                                 : s.AutoRunMode ? "auto-run"
                                                 : "BINx buttons");
        return result;
    }
    result.sent = qBound(-stepSpeedMaximum, stepsPerS, stepSpeedMaximum);
    result.held = result.sent != stepsPerS;
    result.produced = device.SetStepFrequency(result.sent);
    return result;
}

void ModuleController::ReleaseStepDir()
{
    device.SetStepFrequency(0);
}

void ModuleController::EnableDriver()
{
    device.EnableDriver();
}

void ModuleController::SleepDriver()
{
    device.SleepDriver();
}

// --- Module -------------------------------------------------------------------

void ModuleController::RequestDeviceInfo()
{
    device.GetDeviceInfo();
}

void ModuleController::Restart()
{
    device.RestartDevice();
}

void ModuleController::UpdateFirmware()
{
    FirmwareUpdater(device).FullUpdateAndResume();
}

void ModuleController::EnableRealTimeStream()
{
    device.EnableRTStream();
}
