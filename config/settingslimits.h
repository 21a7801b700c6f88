#pragma once

// Limits that are not fixed by the predriver but by the front end: the
// window allows higher currents in workbench mode (15 A, 6 A otherwise; the
// reduced current box always stops at 6 A). The device object keeps the
// limits in force; the window sets them with its mode.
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
