#pragma once

#include "device/zorvekdrv.h"

// A test changes the device object's working records as the front ends do:
// on a copy that is set back whole.
namespace RecordEdits {
template <typename Change> void DriverSettings(Change change)
{
    DriverSettingsRecord settings = zorvekDrv.DriverSettings();
    change(settings);
    zorvekDrv.SetDriverSettings(settings);
}

template <typename Change> void Trajectory(Change change)
{
    TrajectoryData block = zorvekDrv.Trajectory();
    change(block);
    zorvekDrv.SetTrajectory(block);
}

template <typename Change> void PWM(Change change)
{
    PWMSettingsRecord pwm = zorvekDrv.PWM();
    change(pwm);
    zorvekDrv.SetPWM(pwm);
}
} // namespace RecordEdits
