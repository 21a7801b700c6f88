// Device-info replies as the exchange decodes them: versions, mode byte,
// signature, the serial number and its text, and the scrambling key.

#include "fuzztarget.h"
#include "reportfeed.h"

#include "device/zorvekdrv.h"

#include <algorithm>

namespace {
// Four groups "0x" and eight hex digits, joined by '-'.
constexpr int serialTextLength = 4 * 10 + 3;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZorvekDRV drv;
    for (const ReportFeed::Report& report : ReportFeed::WholeReports(data, size)) {
        drv.Buffer2DeviceInfo(report.data());

        const DeviceInfoRecord& info = drv.DeviceInfo();
        Fuzz::Require(info.SerialText.size() == serialTextLength,
                      "the serial text has four groups of eight hex digits");
        Fuzz::Require(info.BootloaderMode ==
                          (report[InputReport::infoModeByte] == ModuleIdentity::bootloaderModeByte),
                      "boot loader mode follows the mode byte");
        Fuzz::Require(info.SignatureValid == (info.Signature == ModuleIdentity::validSignature),
                      "the signature is valid only when it is the valid word");
    }
    return 0;
}
