// The firmware layer takes the device object: allowed. Never compiled.
#pragma once

#include "device/zorvekdrv.h"
