// A connection for a program that does one job and ends: the module's
// identity is polled for, not waited for on the window's fixed gaps, and
// nothing is requested that the caller did not ask for.

#include "device/hidpoll.h"
#include "device/incomingreports.h"
#include "device/zorvekdrv.h"

#include <QTimer>

#include <hidapi.h>

namespace {
constexpr int identityTries = 4;
constexpr int identityReplyMs = 600;
} // namespace

ZorvekDRV::BriefOutcome ZorvekDRV::ConnectBriefly(const QByteArray& path, const QString& product,
                                                  const QString& serial)
{
    productString = product;
    serialString = serial;
    Log("Connecting to: " + productString + " Serial: " + serialString + "...");
    hid_device* handle = hid_open_path(path.constData());
    if (!handle) {
        Log("Connecting failed: " + productString + " Serial: " + serialString);
        return BriefOutcome::Unopenable;
    }
    if (!LockPath(path)) {
        hid_close(handle);
        Log("Module is in use by another program: " + serialString);
        return BriefOutcome::InUse;
    }
    deviceHandle = handle;
    heldPath = path;
    hid_set_nonblocking(deviceHandle, 1);
    connected = true;
    scramblingKey = 0;
    Log("Connected to: " + productString + " Serial: " + serialString);

    busy = busyMarker;
    Log("Getting Zorvek device info...");
    bool answered = false;
    for (int attempt = 0; attempt < identityTries && connected && !answered; ++attempt) {
        ClearHIDReadBuffer();
        outputReport[OutputReport::commandCode] = Command::getDeviceInfo;
        SendHIDReport();
        if (!connected)
            break;
        const PollOutcome outcome =
            PollForReport(deviceHandle, inputReport, identityReplyMs, IsDeviceInfoReply);
        if (outcome == PollOutcome::ReadFailed) {
            Log("HID read count < 0. Disconnecting device.");
            DisconnectDevice();
        }
        answered = outcome == PollOutcome::Received;
    }
    busy = 0;
    if (!answered) {
        if (connected) {
            Log("Error while getting Device info");
            DisconnectDevice();
        }
        return BriefOutcome::NoReply;
    }
    Buffer2DeviceInfo();
    emit newDriverInfoAvailable();
    const FirmwareCheck check = CheckFirmware();
    // After a restart the tick notices the module leaving the bus.
    if (connected)
        usbRxTimer->start(rxPeriodMs);
    switch (check) {
    case FirmwareCheck::Restarted:
        return BriefOutcome::Restarting;
    case FirmwareCheck::Updated:
        return BriefOutcome::Updated;
    case FirmwareCheck::UpdateFailed:
        return BriefOutcome::UpdateFailed;
    case FirmwareCheck::Unchanged:
        break;
    }
    return BriefOutcome::Connected;
}
