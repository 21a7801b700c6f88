#pragma once

#include "chartrefresh.h"

#include <QObject>
#include <QTimer>

class QSpinBox;

// Shows a value that changes with every real-time report (the motor's
// position or speed) in a read-only spin box at the pace of the charts, not
// of the reports. Setting a spin box lays out its text anew, which costs
// about as much as the rest of a report's display; the screen shows no more
// than a frame in minIntervalMs anyway. The newest value is shown at most
// minIntervalMs after it came, in step with the chart's redraws, and not at
// all while the box is not on screen: it takes the newest value when it
// shows, before it is painted.
class LiveReadout : public QObject
{
    Q_OBJECT
public:
    // The charts' pace, so that a number and its chart change in one frame.
    static constexpr int minIntervalMs = ChartRefresh::minIntervalMs;

    // Watches box and lives as its child.
    explicit LiveReadout(QSpinBox* box);

    // The newest value, shown when due.
    void Show(int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Apply();

    QSpinBox* box;
    QTimer due;
    qint64 lastAppliedMs = -1; // on ChartRefresh's clock
    int newest = 0;
    bool pending = false;
};
