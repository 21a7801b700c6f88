#pragma once

#include "device/zorvekdrv.h"
#include "testeddevice.h"

#include <QPointer>
#include <QtGlobal>

// The device object the running test drives: a device fixture's own, or
// the controller's of the window a window fixture opened. The fixture
// names it when it makes it; it is forgotten when the object goes.
inline QPointer<ZorvekDRV>& TestedDeviceSlot()
{
    static QPointer<ZorvekDRV> slot;
    return slot;
}

inline void UseTestedDevice(ZorvekDRV& device)
{
    TestedDeviceSlot() = &device;
}

inline ZorvekDRV& TestedDevice()
{
    ZorvekDRV* device = TestedDeviceSlot();
    if (!device)
        qFatal("The test names no device object (UseTestedDevice)");
    return *device;
}
