// A connection for a program that does one job and ends: the module's
// identity is polled for, not waited for on the window's fixed gaps, and
// nothing is requested that the caller did not ask for.

#include "device/incomingreports.h"
#include "device/zorvekdrv.h"

#include <QTimer>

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
    switch (link.Open(path)) {
    case ModuleLink::OpenResult::Opened:
        break;
    case ModuleLink::OpenResult::Unopenable:
    case ModuleLink::OpenResult::PermissionDenied:
        Log("Connecting failed: " + productString + " Serial: " + serialString);
        return BriefOutcome::Unopenable;
    case ModuleLink::OpenResult::InUse:
        Log("Module is in use by another program: " + serialString);
        return BriefOutcome::InUse;
    case ModuleLink::OpenResult::HeldHere:
        Log("Module is open already in this program: " + serialString);
        return BriefOutcome::HeldHere;
    }
    connected = true;
    scramblingKey = 0;
    Log("Connected to: " + productString + " Serial: " + serialString);

    busy = busyMarker;
    Log("Getting Zorvek device info...");
    // No gap before the poll: the reply is read as soon as it comes.
    const bool answered =
        AskDeviceInfo(identityTries, identityReplyMs, 0) == ModuleLink::PollResult::Received;
    busy = 0;
    if (!answered) {
        if (connected) {
            Log("Error while getting Device info");
            DisconnectDevice();
        }
        return BriefOutcome::NoReply;
    }
    Buffer2DeviceInfo(inputReport);
    emit newDriverInfoAvailable();
    const FirmwareCheck check = RunDeviceInfoCheck();
    // After a restart the tick notices the module leaving the bus.
    if (connected)
        ResumeReceiving();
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
