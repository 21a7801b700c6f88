/*
 * Estimates how long a trapezoid move takes from the trajectory profile, and widens that into a
 * wait limit.
 */
#include "motion/movetime.h"

#include "config/records.h"

namespace MoveTime {
namespace {
constexpr double arrivalSlack = 1.5;
constexpr double arrivalMarginS = 2.0;
} // namespace

double MoveSeconds(double distance, const TrajectoryData& t)
{
    if (t.MaxSpeed <= 0 || t.MaxAccel <= 0 || t.MaxDecel <= 0)
        return -1;
    const double v = t.MaxSpeed;
    // Cruise time plus the extra ramp time: 1000 steps at 500 steps/s with accel and decel of 1000
    // give 2 + 0.25 + 0.25 = 2.5 s.
    return distance / v + v / (2.0 * t.MaxAccel) + v / (2.0 * t.MaxDecel);
}

double ArrivalTimeoutSeconds(double moveSeconds)
{
    return moveSeconds * arrivalSlack + arrivalMarginS;
}
} // namespace MoveTime
