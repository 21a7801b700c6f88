/*
 * Defines the process-wide workbench flag and the two chart clocks.
 */
#include "appglobals.h"

bool workbenchMode = false;

QElapsedTimer rtChartClock;
QElapsedTimer posChartClock;
