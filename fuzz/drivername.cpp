// Driver-name replies (0xC0) through the receive tick.

#include "fuzztarget.h"
#include "reportfeed.h"

#include "device/zorvekdrv.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZorvekDRV drv;
    // Each 64-byte piece of the input goes in as a driver-name reply, and a shorter rest goes in
    // as a short read.
    ReportFeed::ThroughReceiveTick(drv, data, size, ReplyType::driverName);

    const QString& name = drv.DriverSettings().DriverName;
    Fuzz::Require(name.size() <= InputReport::nameBytes, "a name has at most 32 characters");
    Fuzz::Require(std::all_of(name.begin(), name.end(),
                              [](QChar c) {
                                  // A name character passes only from
                                  // InputReport::nameLowestPrintable up to 0xFF, so a control byte
                                  // or anything above Latin-1 aborts the run.
                                  return c.unicode() >= InputReport::nameLowestPrintable &&
                                         c.unicode() <= 0xFF;
                              }),
                  "a name holds no control bytes");
    return 0;
}
