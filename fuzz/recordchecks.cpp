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
    const double limit = std::isfinite(asked) ? std::max(asked, 0.0) : 0.0;
    return sent <= limit + 1e-9;
}
} // namespace

void AsEntryAndCommand(ZorvekDRV& drv)
{
    const DriverSettingsRecord& s = drv.DriverSettings;

    const QString entry = "entry;" + drv.DrvSettings2List();
    DriverSettingsRecord applied;
    DriverCodec::ParseSettingsList(entry, applied);
    Fuzz::Require(
        applied.StepMode == s.StepMode && applied.TemperatureLimit == s.TemperatureLimit &&
            applied.PredriverSpeed == s.PredriverSpeed && applied.DecayMode == s.DecayMode &&
            applied.AdaptiveBlanking == s.AdaptiveBlanking && applied.PWMMode == s.PWMMode &&
            applied.I2CAddress == s.I2CAddress,
        "a configuration text made of the record gives back its fields");

    drv.DrvSettings2Registers();
    drv.Registers2Buffer();
    drv.Registers2List();
    DriverSettingsRecord sent;
    DriverCodec::Decode(drv.Registers, sent);
    Fuzz::Require(NoMoreThan(s.FullScaleCurrent, sent.FullScaleCurrent) &&
                      NoMoreThan(s.IdleCurrent, sent.IdleCurrent) &&
                      NoMoreThan(s.ReducedCurrent, sent.ReducedCurrent),
                  "command 128 never asks for more current than the record holds");
}

} // namespace RecordChecks
