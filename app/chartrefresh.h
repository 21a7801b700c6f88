#pragma once

#include "framepacer.h"

#include <QObject>
#include <QTimer>

#include <functional>

class QCustomPlot;

// Redraws one chart at the pace of the eye, not of the data. Points may
// arrive a hundred times a second; the chart is redrawn on frames
// minIntervalMs apart (NextFrameMs), at most once a frame, and not at all
// while it is not on screen (its tab page hidden): it is redrawn once when
// it shows. Every point is still added to the chart as it comes; only the
// picture waits, for the next frame: no longer than minIntervalMs while
// the redraws keep to their frames. However long the run, the newest pixel
// column changes with nearly every report (its lowest and highest values,
// the line to the newest point), so the pace does not slow down as the
// time axis grows.
class ChartRefresh : public QObject
{
    Q_OBJECT
public:
    // A report is on screen within this long: its chart's redraw waits at
    // most minIntervalMs, the window's paint at most one frame more.
    static constexpr int maxDelayMs = 100;
    // About 16 redraws a second: each costs about as much as everything else
    // the window does for a second of reports, so no more than the delay
    // needs.
    static constexpr int minIntervalMs = 60;
    static_assert(minIntervalMs + FramePacer::minIntervalMs < maxDelayMs,
                  "a redraw and a frame must fit the delay, with time to draw");

    // Milliseconds of a steady clock; replaceable so that tests can step
    // through a run without waiting. nullptr restores the steady clock.
    using Clock = std::function<qint64()>;
    static void SetClock(Clock clock);
    static qint64 NowMs();
    // When a picture that last changed at lastMs (-1: never) may change
    // again, at nowMs or later: a frame, a multiple of minIntervalMs on the
    // clock, past the one of lastMs. The charts and the live boxes each have
    // a timer; on the same frames they come due together, and the window
    // shows the numbers and the chart in one paint instead of three.
    static qint64 NextFrameMs(qint64 nowMs, qint64 lastMs);

    // Watches plot and lives as its child.
    explicit ChartRefresh(QCustomPlot* plot);

    // The chart's data or ranges changed: redraw when due.
    void Request();
    // Redraw at once (a cleared chart must not keep its old picture), or
    // when it shows if it is not on screen.
    void Now();

    // When the waiting redraw is due (on the clock above), or -1 when none
    // waits (nothing new, or the chart is not on screen).
    qint64 DueAtMs() const;
    // Redraws when a redraw waits and is due; the timer calls it.
    void RedrawIfDue();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule(qint64 nowMs);
    void Redraw();

    QCustomPlot* plot;
    QTimer due;
    qint64 dueAtMs = -1;
    qint64 lastRedrawMs = -1;
    bool pending = false;
};
