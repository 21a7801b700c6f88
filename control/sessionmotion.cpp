// The session's actions on the motor: what a script runs around the
// controller's actions, with the module's own values read first.

#include "modulesession.h"
#include "sessiontiming.h"

#include "device/zorvekdrv.h"
#include "motion/movetime.h"

#include <cmath>

namespace {
QString ModeName(const DriverSettingsRecord& s)
{
    return s.PWMMode ? "DC-motor" : s.AutoRunMode ? "auto-run" : "BINx buttons";
}
} // namespace

Outcome ModuleSession::Send(void (ModuleController::*action)())
{
    if (Outcome refused = RefuseInBootloader())
        return refused;
    (controller.get()->*action)();
    return Checked(Outcome::Success());
}

Outcome ModuleSession::Restart()
{
    if (Lost())
        return LostDuring();
    controller->Restart();
    return Outcome::Success("Module " + serial + " is restarting.");
}

ModuleSession::StepSpeed ModuleSession::SetStepSpeed(int stepsPerS)
{
    StepSpeed result;
    // The window's step control stands disabled in the stand-alone modes:
    // the module's own modes decide, or those of a file loaded over them.
    if ((result.outcome = ReadValues()))
        return result;
    const ModuleController::StepSpeed speed = controller->SetStepSpeed(stepsPerS);
    if (speed.refused) {
        result.outcome = Outcome::Of(Outcome::Kind::refused,
                                     QString("%1 on module %2").arg(speed.reason, serial));
        return result;
    }
    result.produced = speed.produced;
    result.outcome = Outcome::Success(QString("Step speed set to %1 steps/s.").arg(speed.produced));
    if (speed.held)
        result.outcome.notes.append(
            QString("%1 steps/s is outside -%2..%2: held at %3 (the module makes %4 steps/s)")
                .arg(stepsPerS)
                .arg(ModuleController::stepSpeedMaximum)
                .arg(speed.sent)
                .arg(speed.produced));
    result.outcome = Checked(result.outcome);
    return result;
}

// The window's target box holds what it last sent, and "Set zero" sends the
// target 0 when the box held another. The module does not report its
// target, so unless this connection sent 0 itself, the target goes out as
// 0 first (a module left with another target would run off after the new
// home), in the 177 the module's own profile and flags, read first.
Outcome ModuleSession::SetHome()
{
    if (Outcome failed = ReadValues())
        return failed;
    if (!controller->Interlock().positionPage)
        return Outcome::Of(Outcome::Kind::refused,
                           QString("the \"Position control\" tab is disabled in DC-motor mode on "
                                   "module %1")
                               .arg(serial));
    if (targetSent != 0) {
        TrajectoryData t = controller->Trajectory();
        t.TargetPosition = 0;
        controller->KeepTrajectory(t);
        if (!controller->WriteTrajectory())
            return Outcome::Of(Outcome::Kind::refused,
                               "the target 0 was not written, so the home was not set: " +
                                   SettingsCheck::ProblemsInOneLine(
                                       SettingsCheck::CheckTrajectory(controller->Trajectory())));
        targetSent = 0;
    }
    controller->SetHome(); // the target is 0 now: 179 alone
    return Checked(Outcome::Success("Position set to zero."));
}

ModuleSession::Move ModuleSession::MoveTo(qint32 position, bool wait, std::optional<int> timeoutMs)
{
    Move move;
    // The speed profile goes with every move: the module's own, or a file's
    // loaded over it.
    if ((move.outcome = ReadValues()))
        return move;
    const ModeInterlock interlock = controller->Interlock();
    if (!interlock.positionPage || !interlock.targetControls) {
        move.outcome =
            Outcome::Of(Outcome::Kind::refused,
                        QString("the target position is disabled in %1 mode on module %2")
                            .arg(ModeName(controller->Settings()), serial));
        return move;
    }
    if (MoveTime::MoveSeconds(0, controller->Trajectory()) < 0) {
        move.outcome = Outcome::Of(Outcome::Kind::refused,
                                   "the speed profile cannot move (MaxSpeed, MaxAccel and "
                                   "MaxDecel must be above 0)");
        return move;
    }
    if ((move.outcome = WaitForRealTime(1)))
        return move;

    // Held within the soft limits as the window's target box holds it.
    TrajectoryData asked = controller->Trajectory();
    const qint32 before = asked.TargetPosition;
    asked.TargetPosition = position;
    controller->KeepTrajectory(asked);
    const TrajectoryData& t = controller->Trajectory();
    move.target = t.TargetPosition;
    QStringList notes;
    if (move.target != position)
        notes.append(QString("%1 is outside the soft limits %2..%3; moving to %4")
                         .arg(position)
                         .arg(t.PosLimitLower)
                         .arg(t.PosLimitUpper)
                         .arg(move.target));
    const double seconds =
        MoveTime::MoveSeconds(std::abs(double(move.target) - Device().RTData().CurrentPosition), t);
    if (!controller->WriteTrajectory()) {
        move.outcome =
            Outcome::Of(Outcome::Kind::refused,
                        "the trajectory was not written: " +
                            SettingsCheck::ProblemsInOneLine(SettingsCheck::CheckTrajectory(t)));
        move.outcome.notes = notes;
        // The record keeps the target the module was last given.
        asked.TargetPosition = before;
        controller->KeepTrajectory(asked);
        return move;
    }
    targetSent = move.target;
    if (!wait) {
        move.outcome = Outcome::Success(QString("Moving to position %1.").arg(move.target));
        move.outcome.notes = notes;
        move.outcome = Checked(move.outcome);
        return move;
    }
    const double timeoutS =
        timeoutMs ? *timeoutMs / 1000.0 : MoveTime::ArrivalTimeoutSeconds(seconds);
    const qint32 target = move.target;
    const bool arrived = WaitFor(
        [this, target] {
            return Device().RTData().CurrentPosition == target &&
                   Device().RTData().CurrentSpeed == 0;
        },
        int(std::min(timeoutS, double(SessionTiming::longestWaitSeconds)) * 1000));
    if (arrived) {
        move.outcome = Outcome::Success(QString("Reached position %1.").arg(target));
    } else if (interrupted && !Lost()) {
        // A move nobody waits for any more is stopped, as with the window's Stop.
        controller->StopTrajectory();
        move.outcome = Outcome::Of(Outcome::Kind::failed,
                                   QString("interrupted: the move to %1 was stopped at %2")
                                       .arg(target)
                                       .arg(Device().RTData().CurrentPosition));
    } else
        move.outcome = Outcome::Of(Outcome::Kind::timedOut,
                                   QString("timed out after %1 s waiting for position %2 (at %3)")
                                       .arg(timeoutS, 0, 'f', 1)
                                       .arg(target)
                                       .arg(Device().RTData().CurrentPosition));
    move.outcome.notes = notes;
    move.outcome = Checked(move.outcome);
    return move;
}

Outcome ModuleSession::SetPwm(int dutyA, int dutyB, int frequency)
{
    if (Outcome failed = ReadValues())
        return failed;
    const QString refusal = controller->PWMRefusal();
    if (!refusal.isEmpty())
        return Outcome::Of(Outcome::Kind::refused, QString("%1 (module %2)").arg(refusal, serial));
    const PWMSettingsRecord before = controller->PWM();
    controller->KeepPWM(dutyA, dutyB, frequency);
    if (!controller->WritePWM()) {
        const QString problems =
            SettingsCheck::ProblemsInOneLine(SettingsCheck::CheckPWM(controller->PWM()));
        // The record keeps what the module was last given.
        controller->KeepPWM(before.DutyA, before.DutyB, before.Frequency);
        return Outcome::Of(Outcome::Kind::refused, "the PWM values were not written: " + problems);
    }
    const PWMSettingsRecord& pwm = controller->PWM();
    return Checked(Outcome::Success(QString("PWM duties A %1 %, B %2 % at %3 Hz.")
                                        .arg(pwm.DutyA)
                                        .arg(pwm.DutyB)
                                        .arg(pwm.ActualFrequency)));
}

// Whatever runs the motor, whoever set it going: the stop the window's Stop
// key sends for the mode the module reports.
Outcome ModuleSession::StopMotion()
{
    if (Outcome refused = RefuseInBootloader())
        return refused;
    QString stopped = "Nothing to stop.";
    switch (controller->StopForReportedMode()) {
    case ModuleController::MotionStop::stepSpeed:
        controller->SetStepSpeed(0);
        stopped = "Step speed set to 0.";
        break;
    case ModuleController::MotionStop::pwm:
        controller->StopPWM();
        stopped = "PWM duties set to 0.";
        break;
    case ModuleController::MotionStop::trajectory:
        controller->StopTrajectory();
        stopped = "Trajectory stopped.";
        break;
    case ModuleController::MotionStop::none:
        break;
    }
    return Checked(Outcome::Success(stopped));
}
