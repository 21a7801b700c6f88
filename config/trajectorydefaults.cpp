/*
 * Builds the default trajectory block by setting speeds, limits, steps and switch flags on a fresh
 * TrajectoryData.
 */
#include "config/trajectorydefaults.h"

TrajectoryData DefaultTrajectorySettings()
{
    TrajectoryData t;
    t.MaxSpeed = 10000;
    t.MaxAccel = 2000;
    t.MaxDecel = 2000;
    t.EnableEndSwitch = true;
    t.NCTypeSwitch = true;
    t.PosLimitLower = 0;
    t.PosLimitUpper = 100000;
    t.SmallStep = 1000;
    t.LargeStep = 5000;
    t.BIN1Steps = -1000;
    t.BIN2Steps = 1000;
    // Equal to MaxSpeed, so holding it within MaxSpeed leaves it at 10000.
    t.RequestedSpeed = 10000;
    return t;
}
