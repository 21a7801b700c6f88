#pragma once

#include "device/zorvekdrv.h"

#include <QString>
#include <QtGlobal>

// Keeps the module on the firmware this program carries: the check after
// each device-info reply, the full update through the module's boot loader,
// and the sector checksum the update verifies with.
//
// It sits above the device object and drives it through its public link
// (the output report, SendHIDReport, PollReply, the receive tick) and
// records (the device-info record, the remembered serial); the device never
// calls into it. Whoever owns the connection installs the check on the
// device (ModuleController does, with Install), so that the window, the
// command line and the Python module all get it on connection. The operator
// is asked through the device's prompt and told through its logger, as they
// stand when the updater runs. It keeps no state of its own: what must
// outlive a connection (the remembered serial) lives on the device.
class FirmwareUpdater
{
public:
    explicit FirmwareUpdater(ZorvekDRV& device) : device(device) {}

    // Installs the check on device, to run after each of its device-info
    // replies. It holds nothing but the device it is given, so it stays
    // valid for as long as the device keeps it.
    static void Install(ZorvekDRV& device);

    // After a device-info reply: is the module's firmware the one carried,
    // and is it intact? With the operator's consent it is brought up to
    // date, in the boot loader at once, from the application through a
    // restart (the boot loader then takes the update without asking again).
    FirmwareCheck CheckFirmware();

    // The whole update: erase the application sectors, write the image,
    // read back every sector's checksum and, only when all agree, write the
    // validity signature and restart the module. True when it got that far.
    // The receive tick stays stopped (the handshake that ran it starts it
    // again). Progress: the device's newFWProgressValueAvailable, once per
    // written subsector, before it is sent.
    bool FullUpdate();
    // The operator's own update: FullUpdate leaves the receive tick stopped,
    // and started from a button nothing else would start it again, so the
    // link would never notice the module restarting into its new firmware.
    void FullUpdateAndResume();

    // The sector checksum of sector nSector of the image Flash; 0, with a
    // log line, for a sector outside the image.
    quint32 CalculateCRC(int nSector, const unsigned char* Flash);

private:
    // OK/Cancel, Cancel the default; the question goes to the log once
    // answered. Without a prompt nobody can agree, which counts as Cancel.
    bool AskOperator(const QString& title, const QString& text);

    ZorvekDRV& device;
};
