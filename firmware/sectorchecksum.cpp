/*
 * Gives the firmware updater the boot loader's checksum of one image sector; with no image or a
 * sector outside it, it logs and answers 0.
 */
#include "firmware/sectorchecksum.h"
#include "firmware/firmwareupdater.h"

quint32 FirmwareUpdater::CalculateCRC(int nSector, const unsigned char* Flash)
{
    if (!Flash || nSector < 0 || nSector > ModuleFlash::lastSector) {
        device.Log(QString("No checksum for sector %1: not in the image.").arg(nSector));
        return 0;
    }
    return SectorChecksum::Of(Flash + nSector * ModuleFlash::sectorBytes);
}
