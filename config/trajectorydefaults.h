#pragma once

#include "config/records.h"

// The trajectory block a settings file gives where it lacks a key, which is
// also what the position controls show at start: the values a program
// without the window starts from before the module's reply fills in its part.
TrajectoryData DefaultTrajectorySettings();
