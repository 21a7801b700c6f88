// The module's motor: command 144 (step generator), 161 (enable/sleep),
// 176 (PWM), 177 (trajectory, auto run, BINx buttons), 178 (stop), 179
// (home), 180 (test buttons) and the DC-motor mode byte of command 128.
// The motor advances in 1 ms ticks of module time; the real-time report
// carries its position, speed, mode, status and current code.

#include "virtualmodule.h"

#include "device/reportlayout.h"
#include "motion/speedquantisation.h"

#include <cmath>
#include <limits>

namespace {
constexpr double tickSeconds = VirtualModule::motionTickUs / 1e6;

std::uint32_t LE32(const ModuleScrambler::Report& report, int position)
{
    return std::uint32_t(report[position]) | std::uint32_t(report[position + 1]) << 8 |
           std::uint32_t(report[position + 2]) << 16 | std::uint32_t(report[position + 3]) << 24;
}

std::int32_t ClampToInt32(double value)
{
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (value <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= highest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// Modes the motor leaves for the default mode when it comes to rest by a
// stop or an arrival; the BINx mode keeps waiting for its buttons.
bool IsRunMode(std::uint8_t mode)
{
    return mode == DriverMode::stepDir || mode == DriverMode::trajectory ||
           mode == DriverMode::autoRun;
}
} // namespace

void VirtualModule::HandleMotion(const ReceivedCommand& command)
{
    // The boot loader knows nothing of the motor.
    if (InBootloader())
        return;
    AdvanceMotion(command.timeUs);
    const auto& report = command.report;
    switch (command.code) {
    case Command::setStepFrequency:
        RunStepGenerator(LE32(report, OutputReport::stepPeriod),
                         report[OutputReport::stepDirection] != 0, command.timeUs);
        Reply(EchoReport(command.code), command.timeUs);
        break;
    case Command::enableDriver:
        SetDriverEnabled(report[OutputReport::enableByte] != 0, command.timeUs);
        break;
    case Command::writePWM:
        TakePwm(command);
        Reply(EchoReport(command.code), command.timeUs);
        break;
    case Command::writeTrajectory:
        TakeTrajectory(command);
        Reply(EchoReport(command.code), command.timeUs);
        break;
    case Command::stopTrajectory:
        StopMotion(command.timeUs);
        break;
    case Command::setHome:
        SetHome();
        break;
    case Command::testButtons:
        if (config.live.mode == DriverMode::binxUpDown) {
            const std::uint8_t button = report[OutputReport::buttonNumber];
            if (button == 1)
                StartBinMove(motion.trajectory.bin1Steps);
            else if (button == 2)
                StartBinMove(motion.trajectory.bin2Steps);
        }
        break;
    default:
        break;
    }
}

ModuleReport VirtualModule::EchoReport(std::uint8_t code) const
{
    ModuleReport report{};
    report[InputReport::replyType] = code;
    return report;
}

// Command 128 carries the driver mode byte: 3 puts the bridges under PWM
// control (the stepper stops at once), any other value gives them back.
void VirtualModule::TakeDriverModeByte(const ReceivedCommand& command)
{
    if (command.code != Command::writeDriverValues || InBootloader())
        return;
    AdvanceMotion(command.timeUs);
    const bool dcMotor = command.report[OutputReport::driverModeByte] == DriverMode::dcMotor;
    Live& live = config.live;
    if (dcMotor && !motion.dcMotorMode) {
        motion.motor.Halt();
        live.speed = 0;
        motion.dcMotorMode = true;
        motion.idleAtUs.reset();
        live.mode = DriverMode::dcMotor;
    } else if (!dcMotor && motion.dcMotorMode) {
        motion.dcMotorMode = false;
        motion.pwm = {};
        // The register store has already taken the new mode from the same byte.
        if (IsDriverEnabled()) {
            live.statusCode = ModuleDriverStatus::active;
            motion.idleAtUs = command.timeUs + idleAfterUs;
        } else {
            live.statusCode = ModuleDriverStatus::sleep;
        }
    }
}

void VirtualModule::RunStepGenerator(std::uint32_t period, bool forward, std::int64_t nowUs)
{
    if (motion.dcMotorMode)
        return;
    Live& live = config.live;
    if (period == OutputReport::stepPeriodStop) {
        // Stop, and follow the external STEP and DIR inputs again.
        const bool wasMoving = motion.motor.IsActive();
        motion.motor.Halt();
        live.speed = 0;
        live.mode = DriverMode::defaultStepDir;
        if (wasMoving)
            MotionEnded(nowUs, true);
        return;
    }
    const double speed = double(SpeedQuantisation::SpeedOfStepPeriod(period));
    TakeMotorPosition();
    motion.motor.RunAt(forward ? speed : -speed);
    live.mode = DriverMode::stepDir;
    live.speed = ClampToInt32(motion.motor.Speed());
    MarkDriving();
}

void VirtualModule::SetDriverEnabled(bool enable, std::int64_t nowUs)
{
    Live& live = config.live;
    live.SetInput(InputReport::pinEnable, enable);
    if (!enable) {
        live.statusCode = ModuleDriverStatus::sleep;
        live.currentCode = 0;
        motion.idleAtUs.reset();
        return;
    }
    live.statusCode = motion.dcMotorMode ? ModuleDriverStatus::pwmMode : ModuleDriverStatus::active;
    live.currentCode = motion.runCurrentCode;
    if (!motion.dcMotorMode && !motion.motor.IsActive())
        motion.idleAtUs = nowUs + idleAfterUs;
}

void VirtualModule::TakePwm(const ReceivedCommand& command)
{
    if (!motion.dcMotorMode)
        return;
    const auto& report = command.report;
    motion.pwm.period = LE32(report, OutputReport::pwmPeriod);
    motion.pwm.aForward = report[OutputReport::pwmAForward];
    motion.pwm.aReverse = report[OutputReport::pwmAReverse];
    motion.pwm.bForward = report[OutputReport::pwmBForward];
    motion.pwm.bReverse = report[OutputReport::pwmBReverse];
    config.live.statusCode = ModuleDriverStatus::pwmMode;
}

void VirtualModule::TakeTrajectory(const ReceivedCommand& command)
{
    const auto& report = command.report;
    ModuleMotion::Trajectory& t = motion.trajectory;
    const std::uint8_t modes = report[OutputReport::trajModeFlags];
    t.binxButtonsMode = modes & OutputReport::trajModeBINxButtons;
    t.autoRunMode = modes & OutputReport::trajModeAutoRun;
    t.target = std::int32_t(LE32(report, OutputReport::trajTargetPosition));
    t.maxSpeed = LE32(report, OutputReport::trajMaxSpeed);
    t.maxAccel = LE32(report, OutputReport::trajMaxAccel);
    t.maxDecel = LE32(report, OutputReport::trajMaxDecel);
    const std::uint8_t switches = report[OutputReport::trajSwitchFlags];
    t.endSwitchEnabled = switches & OutputReport::trajSwitchEnable;
    t.ncTypeSwitch = switches & OutputReport::trajSwitchNCType;
    t.invertDirection = switches & OutputReport::trajSwitchInvertDirection;
    t.bin1Steps = std::int32_t(LE32(report, OutputReport::trajBIN1Steps));
    t.bin2Steps = std::int32_t(LE32(report, OutputReport::trajBIN2Steps));
    t.requestedSpeed = std::int32_t(LE32(report, OutputReport::trajRequestedSpeed));
    // A module that does not take MaxSpeed runs on its own.
    if (config.fixedValues & fixedMaxSpeed)
        t.maxSpeed = std::uint32_t(workingOtherSettings.maxSpeed);
    if (config.trajectoryAnswered)
        TakeOtherSettings(t);

    if (motion.dcMotorMode)
        return;
    // The switch is looked at afresh with the new settings on the next tick.
    motion.endSwitchHeld = false;
    Live& live = config.live;
    // As with the mode byte, auto run wins over the BINx buttons.
    if (t.autoRunMode) {
        live.mode = DriverMode::autoRun;
        StartAutoRun();
    } else if (t.binxButtonsMode) {
        live.mode = DriverMode::binxUpDown;
        motion.bin1Was = live.Input(InputReport::pinBIN1);
        motion.bin2Was = live.Input(InputReport::pinBIN2);
        if (motion.motor.IsActive())
            motion.motor.Decelerate(t.maxDecel);
    } else {
        live.mode = DriverMode::trajectory;
        TakeMotorPosition();
        motion.motor.MoveTo(t.target, TrajectoryProfile());
        MarkDriving();
    }
}

void VirtualModule::TakeOtherSettings(const ModuleMotion::Trajectory& t)
{
    OtherSettings& other = workingOtherSettings;
    other.maxSpeed = std::int32_t(t.maxSpeed);
    other.maxAccel = std::int32_t(t.maxAccel);
    other.maxDecel = std::int32_t(t.maxDecel);
    other.switchFlags =
        std::uint8_t((t.endSwitchEnabled ? InputReport::otherSwitchEnable : 0) |
                     (t.ncTypeSwitch ? InputReport::otherSwitchNCType : 0) |
                     (t.invertDirection ? InputReport::otherSwitchInvertDirection : 0));
    other.bin1Steps = t.bin1Steps;
    other.bin2Steps = t.bin2Steps;
}

MotorModel::Profile VirtualModule::TrajectoryProfile() const
{
    const ModuleMotion::Trajectory& t = motion.trajectory;
    return {double(t.maxSpeed), double(t.maxAccel), double(t.maxDecel)};
}

void VirtualModule::StartAutoRun()
{
    // The signed requested speed already carries the inverted direction.
    const double speed =
        double(SpeedQuantisation::AutoRunActualSpeed(motion.trajectory.requestedSpeed));
    TakeMotorPosition();
    motion.motor.RampTo(speed, TrajectoryProfile());
    MarkDriving();
}

void VirtualModule::StartBinMove(std::int32_t steps)
{
    if (motion.endSwitchHeld)
        return;
    // A press during a move adds to where that move was going.
    const bool moving = motion.motor.CurrentGoal() == MotorModel::Goal::position;
    TakeMotorPosition();
    const double from = moving ? motion.motor.Target() : motion.motor.Position();
    motion.motor.MoveTo(from + steps, TrajectoryProfile());
    MarkDriving();
}

void VirtualModule::StopMotion(std::int64_t nowUs)
{
    if (motion.dcMotorMode)
        return;
    if (motion.motor.IsActive()) {
        motion.motor.Decelerate(motion.trajectory.maxDecel);
        return;
    }
    // Standing already (an auto run held by the end switch): leave its mode now.
    if (IsRunMode(config.live.mode)) {
        config.live.mode = DriverMode::defaultStepDir;
        MotionEnded(nowUs, true);
    }
}

void VirtualModule::SetHome()
{
    // Targets stay where they are in the new frame: "Set zero" sends target
    // 0 just before, and the motor then stands on it.
    motion.motor.SetPosition(0.0);
    config.live.position = 0;
}

void VirtualModule::HoldTarget(std::int32_t target)
{
    motion.trajectory.target = target;
    config.live.position = target;
    motion.motor.SetPosition(target);
}

void VirtualModule::TakeMotorPosition()
{
    // Standing still, the reported position is the truth (tests and the
    // bench may set it); a running motor carries its own.
    if (!motion.motor.IsActive())
        motion.motor.SetPosition(config.live.position);
}

void VirtualModule::MarkDriving()
{
    motion.idleAtUs.reset();
    if (IsDriverEnabled()) {
        config.live.statusCode = ModuleDriverStatus::active;
        config.live.currentCode = motion.runCurrentCode;
    }
}

void VirtualModule::MotionEnded(std::int64_t nowUs, bool leaveRunMode)
{
    Live& live = config.live;
    live.speed = 0;
    if (leaveRunMode && IsRunMode(live.mode))
        live.mode = DriverMode::defaultStepDir;
    if (IsDriverEnabled() && !motion.dcMotorMode)
        motion.idleAtUs = nowUs + idleAfterUs;
}

bool VirtualModule::IsDriverEnabled() const
{
    return config.live.Input(InputReport::pinEnable);
}

// The end switch input is pulled high while its contact is open: a
// normally closed switch trips when the input goes high, a normally open
// one when it goes low.
bool VirtualModule::EndSwitchTripped() const
{
    const bool high = config.live.Input(InputReport::pinEndSwitch);
    return motion.trajectory.ncTypeSwitch ? high : !high;
}

bool VirtualModule::MotionNeedsTicks() const
{
    const std::uint8_t mode = config.live.mode;
    return motion.motor.IsActive() || mode == DriverMode::binxUpDown ||
           (mode == DriverMode::autoRun && motion.endSwitchHeld);
}

void VirtualModule::AdvanceMotion(std::int64_t nowUs)
{
    if (!motion.clockUs)
        motion.clockUs = nowUs;
    std::int64_t& clockUs = *motion.clockUs;
    while (clockUs + motionTickUs <= nowUs) {
        if (!MotionNeedsTicks()) {
            clockUs += (nowUs - clockUs) / motionTickUs * motionTickUs;
            break;
        }
        clockUs += motionTickUs;
        MotionTick(clockUs);
    }
    if (motion.idleAtUs && nowUs >= *motion.idleAtUs) {
        motion.idleAtUs.reset();
        Live& live = config.live;
        if (IsDriverEnabled() && !motion.motor.IsActive() &&
            live.statusCode == ModuleDriverStatus::active) {
            live.statusCode = ModuleDriverStatus::idle;
            live.currentCode = motion.idleCurrentCode;
        }
    }
}

void VirtualModule::MotionTick(std::int64_t nowUs)
{
    Live& live = config.live;
    if (live.mode == DriverMode::binxUpDown) {
        const bool bin1 = live.Input(InputReport::pinBIN1);
        const bool bin2 = live.Input(InputReport::pinBIN2);
        if (bin1 && !motion.bin1Was)
            StartBinMove(motion.trajectory.bin1Steps);
        if (bin2 && !motion.bin2Was)
            StartBinMove(motion.trajectory.bin2Steps);
        motion.bin1Was = bin1;
        motion.bin2Was = bin2;
    }

    // The end switch guards the trajectory generator's modes. In auto run
    // it is a run/stop input: the motor goes on when it is released.
    const bool guarded = live.mode == DriverMode::trajectory ||
                         live.mode == DriverMode::binxUpDown || live.mode == DriverMode::autoRun;
    if (guarded && motion.trajectory.endSwitchEnabled) {
        const bool tripped = EndSwitchTripped();
        if (tripped && !motion.endSwitchHeld) {
            motion.endSwitchHeld = true;
            if (motion.motor.IsActive()) {
                motion.motor.Halt();
                MotionEnded(nowUs, live.mode == DriverMode::trajectory);
            }
        } else if (!tripped && motion.endSwitchHeld) {
            motion.endSwitchHeld = false;
            if (live.mode == DriverMode::autoRun)
                StartAutoRun();
        }
    }

    if (!motion.motor.IsActive())
        return;
    const bool reached = motion.motor.Tick(tickSeconds);
    live.position = ClampToInt32(std::round(motion.motor.Position()));
    live.speed = ClampToInt32(motion.motor.Speed());
    if (reached)
        MotionEnded(nowUs, true);
}

void VirtualModule::StopMotionAtPowerDown()
{
    motion.motor.Halt();
    config.live.speed = 0;
    if (config.live.mode != DriverMode::dcMotor)
        config.live.mode = DriverMode::defaultStepDir;
    motion.clockUs.reset();
    motion.idleAtUs.reset();
    motion.endSwitchHeld = false;
}

void VirtualModule::SetCurrentCodes(std::uint8_t running, std::uint8_t idle)
{
    motion.runCurrentCode = running;
    motion.idleCurrentCode = idle;
}
