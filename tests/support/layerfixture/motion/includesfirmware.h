// A motion file that includes the firmware layer above it: the layer check
// must name it. Never compiled.
#pragma once

#include "firmware/sectorchecksum.h"
