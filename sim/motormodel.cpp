#include "motormodel.h"

#include <algorithm>
#include <cmath>

namespace {
double Toward(double from, double to, double step)
{
    if (std::abs(to - from) <= step)
        return to;
    return to > from ? from + step : from - step;
}

// Arriving slower than this (a few ticks of braking) ends a move on its
// target; a faster pass overshoots and comes back.
double SnapSpeed(double decel, double dt)
{
    return 4.0 * decel * dt + 1.0;
}
} // namespace

void MotorModel::RunAt(double value)
{
    goal = Goal::constantSpeed;
    goalSpeed = value;
    speed = value;
}

void MotorModel::MoveTo(double value, const Profile& newProfile)
{
    goal = Goal::position;
    target = value;
    profile = newProfile;
}

void MotorModel::RampTo(double value, const Profile& newProfile)
{
    goal = Goal::rampedSpeed;
    goalSpeed = value;
    profile = newProfile;
}

void MotorModel::Decelerate(double decel)
{
    goal = Goal::stop;
    goalSpeed = 0.0;
    profile.maxDecel = decel;
}

void MotorModel::Halt()
{
    speed = 0.0;
    goal = Goal::none;
}

void MotorModel::Finish()
{
    speed = 0.0;
    goal = Goal::none;
}

double MotorModel::Approach(double wanted, double dt) const
{
    if (speed == wanted)
        return wanted;
    const bool speedingUp = (speed >= 0.0 && wanted > speed) || (speed <= 0.0 && wanted < speed);
    if (speedingUp)
        return profile.maxAccel > 0.0 ? Toward(speed, wanted, profile.maxAccel * dt) : wanted;
    if (profile.maxDecel <= 0.0)
        return wanted;
    // Braking ends at 0 before the motor may turn round.
    const bool reversing = (speed > 0.0 && wanted < 0.0) || (speed < 0.0 && wanted > 0.0);
    return Toward(speed, reversing ? 0.0 : wanted, profile.maxDecel * dt);
}

bool MotorModel::Tick(double dt)
{
    switch (goal) {
    case Goal::none:
        return false;
    case Goal::constantSpeed:
        speed = goalSpeed;
        position += speed * dt;
        return false;
    case Goal::rampedSpeed:
        Advance(Approach(goalSpeed, dt), dt);
        return false;
    case Goal::stop:
        Advance(Approach(0.0, dt), dt);
        if (speed == 0.0) {
            Finish();
            return true;
        }
        return false;
    case Goal::position:
        break;
    }

    const double distance = target - position;
    if (distance == 0.0 && speed == 0.0) {
        Finish();
        return true;
    }
    const double direction = distance > 0.0 ? 1.0 : -1.0;
    const double next = Approach(distance == 0.0 ? 0.0 : direction * BrakingCap(distance, dt), dt);
    const double step = (speed + next) / 2.0 * dt;
    const bool reaches = distance == 0.0 || (distance > 0.0 && step >= distance) ||
                         (distance < 0.0 && step <= distance);
    if (reaches && (profile.maxDecel <= 0.0 || std::abs(next) <= SnapSpeed(profile.maxDecel, dt))) {
        position = target;
        Finish();
        return true;
    }
    Advance(next, dt);
    return false;
}

void MotorModel::Advance(double next, double dt)
{
    // The speed changes evenly over the tick, so the way is its mean.
    position += (speed + next) / 2.0 * dt;
    speed = next;
}

double MotorModel::BrakingCap(double distance, double dt) const
{
    double cap = std::max(profile.maxSpeed, 0.0);
    if (profile.maxDecel <= 0.0)
        return cap;
    // The fastest speed v for the end of this tick from which braking still
    // stops on the target: the way of this tick, (speed + v) / 2 * dt, and
    // the braking way v^2 / (2 * decel) together fit into the distance.
    const double decel = profile.maxDecel;
    const double room = std::abs(distance) - std::abs(speed) * dt / 2.0;
    if (room <= 0.0)
        return 0.0;
    const double half = decel * dt / 2.0;
    return std::min(cap, -half + std::sqrt(half * half + 2.0 * decel * room));
}
