#pragma once

#include "device/reportlayout.h"

#include <cstdint>

// The module makes steps from whole periods of its 4.8 MHz step clock, so a
// requested speed comes out as the clock divided by a whole number of ticks.
// Header only: the virtual module runs its motor at the same speeds.
namespace SpeedQuantisation {

// The auto-run speed the module really produces for a requested speed v:
// clock / (clock / v), both divisions truncating toward zero, so the sign
// stays. 0 for v = 0, and 0 above the clock rate, where no whole period
// is left (the module cannot step faster than one step per tick).
constexpr std::int64_t AutoRunActualSpeed(std::int64_t v)
{
    const std::int64_t clock = ModuleClock::stepClockHz;
    if (v == 0 || v > clock || v < -clock)
        return 0;
    return clock / (clock / v);
}

// The speed of a step period as command 144 carries it (ticks - 1).
constexpr std::int64_t SpeedOfStepPeriod(std::uint32_t period)
{
    return ModuleClock::stepClockHz / (std::int64_t(period) + 1);
}

} // namespace SpeedQuantisation
