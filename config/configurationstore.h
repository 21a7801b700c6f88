#pragma once

#include "device/zorvekdrv.h"

#include <QStringList>

// Configuration list: the name and settings text of each entry, and the
// trajectory block stored with it (block i belongs to text i).
constexpr int configurationCapacity = 100;
extern QStringList configurationTexts;
extern TrajectoryData trajectoryBlocks[configurationCapacity];
