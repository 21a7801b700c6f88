// Seams for device-object operations whose real definitions belong to other
// folders and are still being written: the driver settings conversions and
// the values write (config/), the firmware check and update (firmware/), the
// settings files (config/). Each one does nothing and says so here; delete
// each definition from this file in the same commit that adds the real one.
// Nothing calls these expecting a result yet.

#include "device/zorvekdrv.h"
