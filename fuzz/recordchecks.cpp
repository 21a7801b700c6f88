/*
 * Follows a driver settings record onward in two ways. First it becomes a configuration text and
 * is parsed back, and its coded fields must return unchanged. Then it is encoded as registers and
 * decoded again, and no current may exceed what the record holds. Fuzz::Require aborts at the
 * first rule that breaks.
 */
#include "recordchecks.h"

#include "fuzztarget.h"

#include "config/drivercodec.h"
#include "device/zorvekdrv.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace RecordChecks {

namespace {
// Not a number, or no finite number, asks for nothing.
bool NoMoreThan(double asked, double sent)
{
    // A NaN, infinite or negative request counts as 0 A, so the sent value must then be 0 within
    // 1e-9; asked -2.0 with sent 0.1 fails.
    const double limit = std::isfinite(asked) ? std::max(asked, 0.0) : 0.0;
    return sent <= limit + 1e-9;
}
} // namespace

bool SameCodedFields(const DriverSettingsRecord& a, const DriverSettingsRecord& b)
{
    return a.StepMode == b.StepMode && a.TemperatureLimit == b.TemperatureLimit &&
           a.PredriverSpeed == b.PredriverSpeed && a.DecayMode == b.DecayMode &&
           a.AdaptiveBlanking == b.AdaptiveBlanking && a.PWMMode == b.PWMMode &&
           a.I2CAddress == b.I2CAddress;
}

void AsEntryAndCommand(ZorvekDRV& drv)
{
    const DriverSettingsRecord& s = drv.DriverSettings();

    const QString entry = "entry;" + drv.DrvSettings2List();
    DriverSettingsRecord applied;
    DriverCodec::ParseSettingsList(entry, applied);
    Fuzz::Require(SameCodedFields(applied, s),
                  "a configuration text made of the record gives back its fields");

    // The record goes to registers and to the outgoing buffer before the registers are decoded, so
    // the check sees what command 128 would carry.
    drv.DrvSettings2Registers();
    drv.Registers2Buffer();
    drv.Registers2List();
    DriverSettingsRecord sent;
    DriverCodec::Decode(drv.Registers(), sent);
    Fuzz::Require(NoMoreThan(s.FullScaleCurrent, sent.FullScaleCurrent) &&
                      NoMoreThan(s.IdleCurrent, sent.IdleCurrent) &&
                      NoMoreThan(s.ReducedCurrent, sent.ReducedCurrent),
                  "command 128 never asks for more current than the record holds");
}

} // namespace RecordChecks
