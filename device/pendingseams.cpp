// Seams for device-object operations whose real definitions belong to other
// folders and are still being written: the driver settings conversions and
// the values write (config/), the firmware check and update (firmware/), the
// settings files (config/). Each one does nothing and says so here; delete
// each definition from this file in the same commit that adds the real one.
// Nothing calls these expecting a result yet.

#include "device/zorvekdrv.h"

// --- config/: driver settings record and register image ---

void ZorvekDRV::DrvSettings2Registers() {}

void ZorvekDRV::Registers2DrvSettings() {}

void ZorvekDRV::Registers2Buffer() {}

void ZorvekDRV::WriteDriverValues() {}

void ZorvekDRV::Buffer2DriverRegisters() {}

void ZorvekDRV::Buffer2OtherSettings() {}

QString ZorvekDRV::DrvSettings2List()
{
    return QString();
}

QString ZorvekDRV::Registers2List()
{
    return QString();
}

void ZorvekDRV::List2DrvSettings(const QString& text)
{
    Q_UNUSED(text)
}

// --- config/: settings files ---

void ZorvekDRV::SaveSettings(const QString& fileName)
{
    Q_UNUSED(fileName)
}

void ZorvekDRV::LoadSettings(const QString& fileName)
{
    Q_UNUSED(fileName)
}
