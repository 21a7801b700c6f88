// The firmware update through the module's boot loader: erase the
// application sectors, write the carried image 32 bytes at a time, read
// back every sector's checksum and, only when all six agree, write the
// validity signature and restart the module into its new firmware.

#include "firmware/firmwareimage.h"
#include "firmware/firmwareupdater.h"
#include "firmware/sectorchecksum.h"

#include <algorithm>

namespace {
// Fixed pause after each checksum request, before PollReply is asked to wait up to
// checksumWindowMs for the reply naming that sector.
constexpr int checksumFirstWaitMs = 20;
constexpr int checksumWindowMs = 500;
// The number of sectors that must read back correctly before the signature is written, counted
// inclusively: a first application sector of 2 and a last sector of 7 would give 7 - 2 + 1 = 6.
constexpr int applicationSectors =
    ModuleFlash::lastSector - ModuleFlash::firstApplicationSector + 1;
// Byte offset of the first application sector in the image; the bytes before it are never sent.
constexpr int firstApplicationOffset =
    ModuleFlash::firstApplicationSector * ModuleFlash::sectorBytes;
} // namespace

bool FirmwareUpdater::FullUpdate()
{
    // The receive tick stays stopped on every return path below, the early failures included, as
    // FullUpdate's contract states.
    device.StopReceiving();
    device.Log("Starting full update...");

    // Erasing without an image to write would leave the module without firmware.
    const QByteArray& image = FirmwareImage::Data();
    // Data() yields an empty array when the resource is missing or the wrong size, so this check
    // runs before anything is erased.
    if (image.size() != ModuleFlash::imageBytes) {
        device.Log("The carried firmware image is missing or damaged. Update not started.");
        return false;
    }
    const auto* flash = reinterpret_cast<const unsigned char*>(image.constData());
    unsigned char* outputReport = device.OutgoingReport();
    unsigned char* inputReport = device.IncomingReport();

    device.Log("Erasing sectors...");
    // Erase requests are sent from the last sector down, with no reply awaited; the connection is
    // checked only once they are all sent.
    for (int sector = ModuleFlash::lastSector; sector >= ModuleFlash::firstApplicationSector;
         --sector) {
        outputReport[OutputReport::commandCode] = Command::eraseSector;
        outputReport[OutputReport::blSector] = static_cast<unsigned char>(sector);
        device.SendHIDReport();
    }
    if (!device.IsConnected()) {
        device.Log("Device disconnected during erase. Please reconnect device.");
        return false;
    }

    device.Log("Erasing done!");
    device.Log("Uploading new FW...");
    const int subsectorBytes = OutputReport::blDataBytes;
    // Offset sectorBytes*2 + 3*subsectorBytes gives sector 2 and subsector 3. The loop stops early
    // if the link drops.
    for (int offset = firstApplicationOffset;
         offset < ModuleFlash::imageBytes && device.IsConnected(); offset += subsectorBytes) {
        const int sector = offset / ModuleFlash::sectorBytes;
        const int subsector = (offset % ModuleFlash::sectorBytes) / subsectorBytes;
        outputReport[OutputReport::commandCode] = Command::writeSubsector;
        outputReport[OutputReport::blSector] = static_cast<unsigned char>(sector);
        outputReport[OutputReport::blSubsector] = static_cast<unsigned char>(subsector);
        std::copy(flash + offset, flash + offset + subsectorBytes,
                  outputReport + OutputReport::blData);
        // The progress value counts subsectors from the start of flash, so the first value is
        // firstApplicationSector*subsectorsPerSector, not zero.
        emit device.newFWProgressValueAvailable(sector * ModuleFlash::subsectorsPerSector +
                                                subsector);
        device.SendHIDReport();
    }
    if (!device.IsConnected()) {
        device.Log("Device disconnected during upload. Please reconnect device.");
        return false;
    }

    device.Log("Uploading OK.");
    // Drops input left over from the upload before any checksum is requested.
    device.ClearHIDReadBuffer();
    device.Log("Reading CRCs...");
    int sectorsOk = 0;
    for (int sector = ModuleFlash::firstApplicationSector; sector <= ModuleFlash::lastSector;
         ++sector) {
        if (device.IsConnected())
            device.ClearHIDReadBuffer();
        // The reply bytes are cleared and the sector marked as none, so stale data already in the
        // buffer cannot satisfy the sector match below.
        for (int i = 0; i < 4; ++i)
            inputReport[InputReport::blChecksum + i] = 0;
        inputReport[InputReport::blChecksumSector] = InputReport::blNoSector;
        outputReport[OutputReport::commandCode] = Command::readSectorChecksum;
        outputReport[OutputReport::blSector] = static_cast<unsigned char>(sector);
        device.SendHIDReport();
        device.DelayMs(checksumFirstWaitMs);

        // Replies naming another sector are passed over; the window runs on.
        if (!device.IsConnected())
            continue;
        const ModuleLink::PollResult reply =
            device.PollReply(checksumWindowMs, [sector](const unsigned char* report) {
                return report[InputReport::blChecksumSector] == sector;
            });
        // A failed poll drops the link and gives up at once, without the final log line.
        if (reply == ModuleLink::PollResult::Failed) {
            device.DisconnectDevice();
            return false;
        }
        // A sector with no reply is not counted, so sectorsOk falls short and no signature is
        // written.
        if (reply == ModuleLink::PollResult::TimedOut)
            continue;
        // The module's checksum is compared with one computed over the same sector of the carried
        // image.
        const bool ok = SectorChecksum::OfReply(inputReport) == CalculateCRC(sector, flash);
        device.Log(
            QString::asprintf("CRC %ld is %s.", static_cast<long>(sector), ok ? "OK" : "NOK"));
        if (ok)
            ++sectorsOk;
    }

    // The signature makes the boot loader start the new firmware: it is
    // written only when every sector reads back as sent.
    if (sectorsOk == applicationSectors && device.IsConnected()) {
        device.Log("All CRCs OK.");
        device.Log("Writing signature.");
        outputReport[OutputReport::commandCode] = Command::writeSignature;
        // Written most significant byte first: 0x11223344 goes out as 11, 22, 33, 44.
        for (int i = 0; i < 4; ++i)
            outputReport[OutputReport::blSignature + i] =
                static_cast<unsigned char>(ModuleIdentity::validSignature >> (8 * (3 - i)));
        device.SendHIDReport();
        // The result is true once the restart is sent; the module's return is not awaited here.
        device.RestartDevice();
        return true;
    }
    device.Log("Device disconnected during CRC check or CRC(s) failed. Please reconnect device.");
    return false;
}

void FirmwareUpdater::FullUpdateAndResume()
{
    // The result is not used; the tick is resumed only if the link survived.
    FullUpdate();
    if (device.IsConnected())
        device.ResumeReceiving();
}
