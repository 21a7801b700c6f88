// Configuration texts (a name and the 13-field settings list) as applying a
// configuration entry parses them, then the entry and command 128 made of
// the record.

#include "fuzztarget.h"
#include "recordchecks.h"

#include "device/zorvekdrv.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZorvekDRV drv;
    drv.List2DrvSettings(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    RecordChecks::AsEntryAndCommand(drv);
    return 0;
}
