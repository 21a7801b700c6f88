// Sector-checksum replies (command 6) as the firmware update reads them:
// the sector the reply names and its checksum, compared with the checksum
// of that sector of the carried image.

#include "fuzztarget.h"
#include "reportfeed.h"

#include "device/zorvekdrv.h"
#include "firmware/firmwareimage.h"
#include "firmware/firmwareupdater.h"
#include "firmware/sectorchecksum.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray& image = FirmwareImage::Data();
    Fuzz::Require(image.size() == ModuleFlash::imageBytes, "the carried image is there");
    const auto* flash = reinterpret_cast<const unsigned char*>(image.constData());

    ZorvekDRV drv;
    FirmwareUpdater updater(drv);
    for (const ReportFeed::Report& report : ReportFeed::WholeReports(data, size)) {
        const int sector = report[InputReport::blChecksumSector];
        const quint32 expected = updater.CalculateCRC(sector, flash);
        Fuzz::Require(sector <= ModuleFlash::lastSector || expected == 0,
                      "a sector outside the image has no checksum");
        // The update takes the reply when the two agree.
        const bool agrees = SectorChecksum::OfReply(report.data()) == expected;
        (void)agrees;
    }
    return 0;
}
