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
class ChartRefresh : public QObject
{
    Q_OBJECT
public:
    static constexpr int minIntervalMs = 33; // about 30 redraws a second

    // Watches plot and lives as its child.
    explicit ChartRefresh(QCustomPlot* plot);

    // The chart's data or ranges changed: redraw when due.
    void Request();
    // Redraw at once (a cleared chart must not keep its old picture), or
    // when it shows if it is not on screen.
    void Now();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Redraw();

    QCustomPlot* plot;
    QTimer due;
    QElapsedTimer sinceRedraw;
    bool pending = false;
};
