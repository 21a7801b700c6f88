#pragma once

#include <QJsonObject>

class ZorvekDRV;

// The live state of device's module as one JSON object with stable
// keys (units in the key names): what zorvek88-cmd --status --json prints
// and what the Python module's status() returns. A module in its boot
// loader sends no real-time reports: its live keys are null.
QJsonObject StatusObject(const ZorvekDRV& device);
