/*
 * Routes chart clock reads and restarts through an optional installed time source, or else to each
 * QElapsedTimer itself.
 */
#include "chartclock.h"

namespace {
ChartTimeSource* timeSource = nullptr;
} // namespace

qint64 ChartClockElapsedMs(const QElapsedTimer& clock)
{
    return timeSource ? timeSource->ElapsedMs(clock) : clock.elapsed();
}

void RestartChartClock(QElapsedTimer& clock)
{
    if (timeSource)
        timeSource->Restart(clock);
    else
        clock.restart();
}

void SetChartTimeSource(ChartTimeSource* source)
{
    timeSource = source;
}

qint64 SimulatedChartTime::ElapsedMs(const QElapsedTimer& clock)
{
    // A clock never restarted here counts from 0, so at now 5000 it reads 5000.
    return nowMs - startMs.value(&clock, 0);
}

void SimulatedChartTime::Restart(QElapsedTimer& clock)
{
    startMs.insert(&clock, nowMs);
}
