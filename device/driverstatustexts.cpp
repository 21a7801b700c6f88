/*
 * Turns the real-time report's driver status and mode codes into display text. Status codes index
 * a fixed table, mode codes go through a switch over the DriverMode values, and any other code
 * falls back to an "Unknown" line that carries the number.
 */
#include "device/driverstatustexts.h"

#include "device/reportlayout.h"

const QString driverStatusTexts[driverStatusTextCount] = {
    QStringLiteral("No motor power available"),
    QStringLiteral("Driver Disabled (Sleep)"),
    QStringLiteral("Driver Active"),
    QStringLiteral("Driver IDLE"),
    QStringLiteral("Driver Overheated"),
    QStringLiteral("Driver in PWM mode"),
};

QString DriverStatusText(int code)
{
    // Negative codes and codes from driverStatusTextCount (6) up miss the table, so 7 gives
    // "Unknown driver status (7)".
    if (code >= 0 && code < driverStatusTextCount)
        return driverStatusTexts[code];
    return QStringLiteral("Unknown driver status (%1)").arg(code);
}

QString DriverModeText(int mode)
{
    switch (mode) {
    case DriverMode::defaultStepDir:
        return QStringLiteral("Default (ext Step/Dir)");
    case DriverMode::stepDir:
        return QStringLiteral("Step/Dir");
    case DriverMode::dcMotor:
        return QStringLiteral("DC motor (2x)");
    case DriverMode::trajectory:
        return QStringLiteral("Trajectory");
    case DriverMode::binxUpDown:
        return QStringLiteral("BINx Up/Down");
    case DriverMode::autoRun:
        return QStringLiteral("Speed / Auto run mode");
    default:
        return QStringLiteral("Unknown mode (%1)").arg(mode);
    }
}
