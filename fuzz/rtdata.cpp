// Real-time reports (0xA0) through the receive tick: the live values, the
// supply and temperature filters and the motor current.

#include "fuzztarget.h"
#include "reportfeed.h"

#include "device/zorvekdrv.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZorvekDRV drv;
    ReportFeed::ThroughReceiveTick(drv, data, size, ReplyType::rtData);

    const RTDataRecord& rt = drv.RTData();
    Fuzz::Require(rt.GainCode >= 0 && rt.GainCode <= 3, "the gain code indexes the gain table");
    Fuzz::Require(rt.FaultFlags >= 0 && rt.FaultFlags <= InputReport::rtFaultFlagsMask,
                  "only the six fault bits are kept");
    Fuzz::Require(std::isfinite(rt.MotorCurrent) && rt.MotorCurrent >= 0.0,
                  "the motor current is a current");
    Fuzz::Require(std::isfinite(rt.FilteredVoltage) && std::isfinite(rt.FilteredTemperature),
                  "the filtered supply and temperature are numbers");
    return 0;
}
