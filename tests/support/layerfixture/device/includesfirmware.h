// A device file that calls into the firmware layer above it: the layer
// check must name it. Never compiled.
#pragma once

#include "firmware/firmwareupdater.h"
