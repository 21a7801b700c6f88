#pragma once

// Process-wide objects. They are constructed before main() runs, in the
// order of their definitions in appglobals.cpp, and live until the process
// ends.

#include "device/zorvekdrv.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

// The device object, zorvekDrv, is declared in device/zorvekdrv.h and
// defined first of all in appglobals.cpp.

// Configuration list: the name and settings text of each entry, and the
// trajectory block stored with it (block i belongs to text i).
constexpr int configurationCapacity = 100;
extern QStringList configurationTexts;

// Text of each driver status code of the real-time report.
constexpr int driverStatusTextCount = 6;
extern const QString driverStatusTexts[driverStatusTextCount];
// The status text of a code; codes outside the table get "Unknown driver status (N)".
QString DriverStatusText(int code);

// Product name and version: window title, About pane, first log line.
extern const QString appTitle;

extern TrajectoryData trajectoryBlocks[configurationCapacity];

// Hidden workbench mode (F12): register listing, test buttons, higher current limits.
extern bool workbenchMode;

// Time bases of the real-time chart and of the position chart.
extern QElapsedTimer rtChartClock;
extern QElapsedTimer posChartClock;
