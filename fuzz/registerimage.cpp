// Register-image replies (0x81) through the receive tick, then what the
// window does with them: it lists the record and the registers, keeps the
// record as the configuration text "Driver values", and may write the values
// back (command 128).

#include "fuzztarget.h"
#include "recordchecks.h"
#include "reportfeed.h"

#include "config/drivercodec.h"
#include "device/zorvekdrv.h"

#include <QString>

#include <cmath>

namespace {
// The largest current a code can stand for: gain 5, torque 255.
const double largestCurrent = DriverCodec::CodeToCurrent(0x0FF);
// One torque step at the lowest gain, the coarsest step of any code.
const double coarsestStep = DriverCodec::CodeToCurrent(0x001);

bool IsCurrent(double amps)
{
    return std::isfinite(amps) && amps >= 0.0 && amps <= largestCurrent;
}

// Written back, a current becomes the same current again, give or take one
// step lost to truncation; never more.
bool SameCurrent(double read, double written)
{
    return written <= read + 1e-9 && written >= read - coarsestStep - 1e-9;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZorvekDRV drv;
    ReportFeed::ThroughReceiveTick(drv, data, size, ReplyType::registerImage);

    const DriverSettingsRecord& s = drv.DriverSettings();
    Fuzz::Require(IsCurrent(s.FullScaleCurrent) && IsCurrent(s.IdleCurrent) &&
                      IsCurrent(s.ReducedCurrent),
                  "the currents of a reply are currents a code can stand for");
    Fuzz::Require(std::isfinite(s.BlankingTime) && std::isfinite(s.MixedDecayTime) &&
                      std::isfinite(s.FixedOffTime),
                  "the times of a reply are numbers");

    drv.Registers2List();
    const QString entry = "Driver values;" + drv.DrvSettings2List();
    DriverSettingsRecord applied = s;
    DriverCodec::ParseSettingsList(entry, applied);
    Fuzz::Require(RecordChecks::SameCodedFields(applied, s),
                  "applying the entry \"Driver values\" gives back the reply's settings");

    drv.DrvSettings2Registers();
    drv.Registers2Buffer();
    DriverSettingsRecord written;
    DriverCodec::Decode(drv.Registers(), written);
    Fuzz::Require(SameCurrent(s.FullScaleCurrent, written.FullScaleCurrent) &&
                      SameCurrent(s.IdleCurrent, written.IdleCurrent) &&
                      SameCurrent(s.ReducedCurrent, written.ReducedCurrent),
                  "a current read from the module is written back as the same current");
    return 0;
}
