/*
 * Rounds driver values the way the setup boxes hold them and turns the timing values into register
 * codes. HoldAsShown clamps and rounds the currents and times in place. DeriveCodes then reads
 * those times and the predriver speed and writes the six codes into the same record. Calling
 * HoldAsShown first makes the codes follow from the values as the boxes would show them.
 * DeriveCodes may also lower MixedDecayTime.
 */
#include "config/setuprules.h"

#include "config/drivercodec.h"
#include "config/records.h"

#include <QtGlobal>

#include <cmath>

namespace SetupRules {
namespace {
constexpr int hundredthsPerMicrosecond = 100;
constexpr int tenthsPerUnit = 10;

// What a box with this range and number of decimals shows for a value.
double Shown(double value, double minimum, double maximum, int perUnit)
{
    // A NaN or infinite value becomes the minimum; anything else is clamped, then rounded to the
    // step. For example, 1.26 A with perUnit 10 gives round(12.6)/10 = 1.3, and 200 us on the
    // half-step range gives 128.0.
    const double held = std::isfinite(value) ? qBound(minimum, value, maximum) : minimum;
    return std::round(held * perUnit) / perUnit;
}
} // namespace

int BlankingCode(double us)
{
    // Rounding to hundredths first makes 0.3 us exactly 30, whatever its double error. Integer
    // division then halves: 0.30 and 0.31 us both give 14, 0.02 gives 0, and 5.12 gives 255.
    const int hundredths = qRound(us * hundredthsPerMicrosecond);
    return hundredths / 2 - 1;
}

int HalfMicrosecondCode(double us)
{
    // For example, 0.5 gives 0, 1.7 gives trunc(2.4) = 2, and 128 gives 255. A value under 0.5,
    // such as 0.2, gives trunc(-0.6) = 0.
    return int(std::trunc(2 * us - 1));
}

void HoldAsShown(DriverSettingsRecord& s, double currentMaximum)
{
    // All three currents are held to the one range 0..currentMaximum.
    s.FullScaleCurrent = Shown(s.FullScaleCurrent, 0.0, currentMaximum, tenthsPerUnit);
    s.IdleCurrent = Shown(s.IdleCurrent, 0.0, currentMaximum, tenthsPerUnit);
    s.ReducedCurrent = Shown(s.ReducedCurrent, 0.0, currentMaximum, tenthsPerUnit);
    s.BlankingTime =
        Shown(s.BlankingTime, blankingMinimumUs, blankingMaximumUs, hundredthsPerMicrosecond);
    s.MixedDecayTime = Shown(s.MixedDecayTime, halfStepMinimumUs, halfStepMaximumUs, tenthsPerUnit);
    s.FixedOffTime = Shown(s.FixedOffTime, halfStepMinimumUs, halfStepMaximumUs, tenthsPerUnit);
}

void DeriveCodes(DriverSettingsRecord& s)
{
    const DriverCodec::PredriverCodes predriver = DriverCodec::PredriverCodesFor(s.PredriverSpeed);
    s.DTIME = predriver.DTIME;
    s.TDRIVE = predriver.TDRIVE;
    s.IDRIVE = predriver.IDRIVE;
    // Each code is clamped to 0..codeMaximum after conversion.
    s.TBLANK = qBound(0, BlankingCode(s.BlankingTime), codeMaximum);
    s.TOFF = qBound(0, HalfMicrosecondCode(s.FixedOffTime), codeMaximum);
    s.TDECAY = qBound(0, HalfMicrosecondCode(s.MixedDecayTime), codeMaximum);
    // The mixed decay time never outlasts the fixed off time.
    if (s.TDECAY > s.TOFF) {
        // Code n stands for (n + 1) x 0.5 us, so TOFF 9 sets 5.0 us and the value matches its code
        // again.
        s.TDECAY = s.TOFF;
        s.MixedDecayTime = (s.TOFF + 1) * halfMicrosecondStepUs;
    }
}
} // namespace SetupRules
