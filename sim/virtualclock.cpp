/*
 * Both clocks count microseconds from a start value: the steady one adds the real time elapsed,
 * and the manual one adds only positive steps.
 */
#include "virtualclock.h"

SteadyVirtualClock::SteadyVirtualClock(std::int64_t startUs)
    : origin(std::chrono::steady_clock::now()), startUs(startUs)
{
}

std::int64_t SteadyVirtualClock::NowUs() const
{
    const auto elapsed = std::chrono::steady_clock::now() - origin;
    return startUs + std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void ManualVirtualClock::AdvanceUs(std::int64_t us)
{
    if (us > 0)
        nowUs += us;
}
