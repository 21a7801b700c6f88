#pragma once

// The kinematics of the virtual module's motor: a position and a signed
// speed that follow one goal at a time, advanced in fixed ticks.
//
//   constant speed  the step generator of command 144: the speed is taken at once
//   position        a trapezoidal move: accelerate with maxAccel up to
//                   maxSpeed, brake with maxDecel so as to stop on the target
//   ramped speed    the auto-run mode: reach a speed with maxAccel/maxDecel
//   stop            brake with a deceleration until the speed is 0
//
// A ramp value of 0 means "no ramp": that change happens in one tick. A
// maxSpeed of 0 lets a position goal stand still until it is replaced.
class MotorModel
{
public:
    struct Profile
    {
        double maxSpeed = 0.0; // steps/s
        double maxAccel = 0.0; // steps/s^2, 0: at once
        double maxDecel = 0.0; // steps/s^2, 0: at once
    };

    enum class Goal
    {
        none,
        constantSpeed,
        position,
        rampedSpeed,
        stop
    };

    void RunAt(double speed);
    void MoveTo(double target, const Profile& profile);
    void RampTo(double speed, const Profile& profile);
    void Decelerate(double decel);
    // Stands still at once, wherever it is.
    void Halt();

    // Advances by dt seconds; true when the goal was reached in this tick
    // (a position goal arrived, a stop came to rest). The goal is then none.
    bool Tick(double dt);

    Goal CurrentGoal() const { return goal; }
    bool IsActive() const { return goal != Goal::none; }
    double Position() const { return position; }
    double Speed() const { return speed; }
    double Target() const { return target; }
    // Takes a new position (home, or the reported one while standing); a
    // position goal keeps its target.
    void SetPosition(double value) { position = value; }

private:
    // One tick's change of speed toward goalSpeed: speeding up uses the
    // acceleration, slowing down the deceleration; passing through 0 takes
    // a tick of its own.
    double Approach(double goalSpeed, double dt) const;
    // The speed a position goal may have at the end of this tick.
    double BrakingCap(double distance, double dt) const;
    void Advance(double next, double dt);
    void Finish();

    Goal goal = Goal::none;
    double position = 0.0;
    double speed = 0.0;
    double target = 0.0;    // position goal
    double goalSpeed = 0.0; // constant and ramped speed goals
    Profile profile;
};
