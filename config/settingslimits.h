#pragma once

#include <QtGlobal>

// Limits that are not fixed by the predriver but by the front end: the
// window allows higher currents in workbench mode (15 A, 6 A otherwise; the
// reduced current box always stops at 6 A). Each front end keeps the limits
// in force and passes them to what checks against them.
struct SettingsLimits
{
    double FullScaleCurrentMax = 6.0; // A
    double IdleCurrentMax = 6.0;      // A
    double ReducedCurrentMax = 6.0;   // A

    static SettingsLimits ForWorkbench(bool workbenchMode)
    {
        constexpr double normalMax = 6.0;
        constexpr double workbenchMax = 15.0;
        const double raised = workbenchMode ? workbenchMax : normalMax;
        return {raised, raised, normalMax};
    }
};

// Ranges fixed by the module, named once for the field table, the last
// checks before a command, the command line's options and the form.
namespace ValueLimits {
// Positions, limits, step counts and requested speeds, either way.
constexpr qint32 positionRange = 100000000;
// The module stores the name's UTF-8 bytes, 32 at most.
constexpr int nameMaxBytes = 32;
// MaxSpeed in steps/s, MaxAccel and MaxDecel in steps/s^2.
constexpr qint32 maxSpeedMaximum = 6000000;
constexpr qint32 accelerationMaximum = 5000000;
// DC-motor PWM: duty in percent either way, frequency in Hz.
constexpr int pwmDutyRange = 100;
constexpr int pwmFrequencyMinimum = 10;
constexpr int pwmFrequencyMaximum = 100000;
} // namespace ValueLimits
