#include "config/configurationstore.h"

QStringList configurationTexts;

TrajectoryData trajectoryBlocks[configurationCapacity];
