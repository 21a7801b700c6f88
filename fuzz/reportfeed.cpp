/*
 * Turns fuzz bytes into the module's 64-byte input reports. They are either split into whole
 * reports for direct decoding, or stamped with one reply type and fed through the scripted hidapi
 * into the device object's receive tick until every byte is read.
 */
#include "reportfeed.h"

#include "device/zorvekdrv.h"
#include "fuzztarget.h"
#include "scriptedhid.h"

#include <cstring>

namespace ReportFeed {

std::vector<Report> WholeReports(const std::uint8_t* data, std::size_t size)
{
    // Integer division drops a trailing partial report: 130 bytes give two.
    std::vector<Report> reports(size / InputReport::size);
    for (std::size_t i = 0; i < reports.size(); ++i)
        std::memcpy(reports[i].data(), data + i * InputReport::size, InputReport::size);
    return reports;
}

void ThroughReceiveTick(ZorvekDRV& drv, const std::uint8_t* data, std::size_t size,
                        std::uint8_t replyType)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    for (std::size_t at = InputReport::replyType; at < bytes.size(); at += InputReport::size)
        bytes[at] = replyType;
    ScriptedHid::Load(bytes.data(), bytes.size());
    if (!drv.IsConnected())
        Fuzz::Require(drv.AttachModule(ScriptedHid::path), "the scripted module opens");
    // A tick ends at a short read or after its 64 reports; the next goes on.
    while (ScriptedHid::Pending() && drv.IsConnected())
        drv.USBRXTimerHandler();
    // Unloading keeps hid_read from pointing into the local copy once it is freed.
    ScriptedHid::Load(nullptr, 0);
}

} // namespace ReportFeed
