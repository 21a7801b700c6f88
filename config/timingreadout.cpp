/*
 * Builds the timing readout's texts from a driver record. The dead time, gate drive time and gate
 * drive current come from the predriver tables, indexed by each code's low two bits. The three
 * times in us come from the record as they are. From the dead time and the times it estimates the
 * PWM frequency, then formats four check lines and the four labels.
 */
#include "config/timingreadout.h"

#include "config/records.h"

#include <algorithm>

namespace {
// Each code keeps only its low two bits, so every table index lies in 0..3.
constexpr int predriverCodeMask = 0x3;
} // namespace

TimingReadout TimingReadoutOf(const DriverSettingsRecord& s)
{
    using namespace PredriverTables;
    // With DT 100 ns, TB 1 us and TO 10 us, f = 1e9 / 11200, about 89.3 kHz.
    const double DT = DeadTimeNs[s.DTIME & predriverCodeMask];
    const double TD = GateDriveTimeNs[s.TDRIVE & predriverCodeMask];
    const double ID = GateDriveCurrentMa[s.IDRIVE & predriverCodeMask];
    const double Q = GateChargeNc;
    const double TB = s.BlankingTime;
    const double TO = s.FixedOffTime;
    const double TM = s.MixedDecayTime;
    // Estimated PWM frequency in Hz: one period is two dead times, the
    // blanking time and the fixed off time.
    const double f = 1e9 / (2 * DT + 1000 * TB + 1000 * TO);

    TimingReadout readout;
    // Units as formatted: nC over ns times 1000 gives mA, and us times 1000 gives ns. 0.02 / (4f)
    // is in coulombs, so times 1e9 it gives nC.
    readout.checks = QStringList{
        QString::asprintf("IDRIVE > Q / RT == %0.1fmA > %0.1fnC / %0.1fns = %0.1fmA", ID, Q, DT,
                          1000 * Q / DT),
        QString::asprintf("TDRIVE > 2 x RT == %0.1fns > %0.1fns", TD, 2 * DT),
        QString::asprintf(
            "DTIME = %0.1fns, TBLANK = %0.0fns, TOFF = %0.0fns, (TDECAY = %0.0fns) >> fPWM ~ "
            "%0.1fkHz",
            DT, 1000 * TB, 1000 * TO, 1000 * TM, f / 1000),
        QString::asprintf("Q < 20mA/4xfPWM == %0.1fnC", 0.02 / (4 * f) * 1e9),
    };
    readout.blanking = QString::asprintf("%0.2fus", TB);
    readout.mixedDecay = QString::asprintf("%0.1fus", TM);
    readout.fixedOff = QString::asprintf("%0.1fus", TO);
    // The larger of the drive time, converted from ns to us, and the blanking time. The text ends
    // in " < ".
    readout.onTime = QString::asprintf("%0.2fus < ", std::max(TD / 1000, TB));
    return readout;
}
