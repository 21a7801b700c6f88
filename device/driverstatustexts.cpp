#include "device/driverstatustexts.h"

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
    if (code >= 0 && code < driverStatusTextCount)
        return driverStatusTexts[code];
    return QStringLiteral("Unknown driver status (%1)").arg(code);
}
