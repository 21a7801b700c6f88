#pragma once

#include <QElapsedTimer>
#include <QHash>

// The charts read their two clocks (rtChartClock, posChartClock) only
// through these two functions. By default they use the clocks themselves;
// a test or benchmark installs a ChartTimeSource of simulated time, so that
// hours of streaming need no real waiting.
qint64 ChartClockElapsedMs(const QElapsedTimer& clock);
void RestartChartClock(QElapsedTimer& clock);

class ChartTimeSource
{
public:
    virtual ~ChartTimeSource() = default;
    virtual qint64 ElapsedMs(const QElapsedTimer& clock) = 0;
    virtual void Restart(QElapsedTimer& clock) = 0;
};

// Installs a time source, or the real clocks again with nullptr. The source
// is not owned and must outlive its use.
void SetChartTimeSource(ChartTimeSource* source);

// Simulated time: one "now" for every clock; each clock counts from its last
// restart, or from simulated time 0 when it was never restarted here.
class SimulatedChartTime : public ChartTimeSource
{
public:
    qint64 NowMs() const { return nowMs; }
    void SetNowMs(qint64 ms) { nowMs = ms; }
    void AdvanceMs(qint64 ms) { nowMs += ms; }

    qint64 ElapsedMs(const QElapsedTimer& clock) override;
    void Restart(QElapsedTimer& clock) override;

private:
    qint64 nowMs = 0;
    QHash<const QElapsedTimer*, qint64> startMs;
};
