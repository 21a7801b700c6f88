#pragma once

#include <QString>

// Text of each driver status code of the real-time report.
constexpr int driverStatusTextCount = 6;
extern const QString driverStatusTexts[driverStatusTextCount];
// The status text of a code; codes outside the table get "Unknown driver status (N)".
QString DriverStatusText(int code);

// Name of a driver mode code of the real-time report (DriverMode::), as the
// window's mode indicators are captioned; other codes get "Unknown mode (N)".
QString DriverModeText(int mode);
