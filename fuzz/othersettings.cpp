// Other-settings replies (0x87) through the receive tick: the trajectory
// profile, the switch flags and the BIN1/BIN2 step counts. Nothing here
// is derived, so only the sanitizers judge.

#include "fuzztarget.h"
#include "reportfeed.h"

#include "device/zorvekdrv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZorvekDRV drv;
    ReportFeed::ThroughReceiveTick(drv, data, size, ReplyType::otherSettings);
    return 0;
}
