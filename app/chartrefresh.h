#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QCustomPlot;

// Redraws one chart at the pace of the eye, not of the data. Points may
// arrive a hundred times a second; the chart is redrawn at most once per
// minIntervalMs, and not at all while it is not on screen (its tab page
// hidden): it is redrawn once when it shows. Every point is still added to
// the chart as it comes; only the picture waits.
//
// A redraw shows new points at the right edge and moves the rest of the
// picture by the time that passed, in pixels of the time axis. When one
// pixel stands for seconds (a long run in view), redrawing faster than the
// picture can move by half a pixel shows nothing new: then the chart is
// redrawn once per half pixel of time, and at least every maxIntervalMs.
class ChartRefresh : public QObject
{
    Q_OBJECT
public:
    static constexpr int minIntervalMs = 33; // about 30 redraws a second
    static constexpr int maxIntervalMs = 1000;

    // Watches plot and lives as its child.
    explicit ChartRefresh(QCustomPlot* plot);

    // The chart's data or ranges changed: redraw when due.
    void Request();
    // Redraw at once (a cleared chart must not keep its old picture), or
    // when it shows if it is not on screen.
    void Now();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The time between redraws for the chart's time axis as it stands.
    int IntervalMs() const;

private:
    void Redraw();

    QCustomPlot* plot;
    QTimer due;
    QElapsedTimer sinceRedraw;
    bool pending = false;
};
