#pragma once

#include "device/zorvekdrv.h"
#include "testeddevice.h"

// A test changes the device object's working records as the front ends do:
// on a copy that is set back whole.
namespace RecordEdits {
template <typename Change> void DriverSettings(Change change)
{
    DriverSettingsRecord settings = TestedDevice().DriverSettings();
    change(settings);
    TestedDevice().SetDriverSettings(settings);
}

template <typename Change> void Trajectory(Change change)
{
    TrajectoryData block = TestedDevice().Trajectory();
    change(block);
    TestedDevice().SetTrajectory(block);
}

template <typename Change> void PWM(Change change)
{
    PWMSettingsRecord pwm = TestedDevice().PWM();
    change(pwm);
    TestedDevice().SetPWM(pwm);
}
} // namespace RecordEdits
