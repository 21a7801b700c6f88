#pragma once

// Process-wide objects of the window. They are constructed before main()
// runs and live until the process ends. The device object, zorvekDrv, and
// the objects the command line shares with the window live in the core.

#include "config/configurationstore.h"
#include "device/driverstatustexts.h"
#include "device/productinfo.h"
#include "device/zorvekdrv.h"

#include <QElapsedTimer>

// Hidden workbench mode (F12): register listing, test buttons, higher current limits.
extern bool workbenchMode;

// Time bases of the real-time chart and of the position chart.
extern QElapsedTimer rtChartClock;
extern QElapsedTimer posChartClock;
