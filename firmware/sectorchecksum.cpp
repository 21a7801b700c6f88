#include "firmware/sectorchecksum.h"
#include "device/zorvekdrv.h"

quint32 ZorvekDRV::CalculateCRC(int nSector, const unsigned char* Flash)
{
    if (!Flash || nSector < 0 || nSector > ModuleFlash::lastSector) {
        Log(QString("No checksum for sector %1: not in the image.").arg(nSector));
        return 0;
    }
    return SectorChecksum::Of(Flash + nSector * ModuleFlash::sectorBytes);
}
