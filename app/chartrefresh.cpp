#include "chartrefresh.h"

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QEvent>

namespace {
ChartRefresh::Clock& ClockFunction()
{
    static ChartRefresh::Clock clock;
    return clock;
}

qint64 NowMs()
{
    if (ClockFunction())
        return ClockFunction()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}
} // namespace

void ChartRefresh::SetClock(Clock clock)
{
    ClockFunction() = std::move(clock);
}

ChartRefresh::ChartRefresh(QCustomPlot* plot) : QObject(plot), plot(plot)
{
    due.setSingleShot(true);
    // A coarse timer may fire a few percent early, which would only lead to
    // a second wait.
    due.setTimerType(Qt::PreciseTimer);
    connect(&due, &QTimer::timeout, this, &ChartRefresh::RedrawIfDue);
    plot->installEventFilter(this);
}

void ChartRefresh::Request()
{
    pending = true;
    // Hidden: nothing to draw until the Show event.
    if (dueAtMs >= 0 || !plot->isVisible())
        return;
    const qint64 now = NowMs();
    const qint64 next = lastRedrawMs < 0 ? now : lastRedrawMs + minIntervalMs;
    dueAtMs = qMax(now, next);
    Schedule(now);
}

void ChartRefresh::Schedule(qint64 nowMs)
{
    // A timer even when due at once: all points of one receive tick go
    // into the same picture.
    due.start(int(qBound(qint64(0), dueAtMs - nowMs, qint64(minIntervalMs))));
}

qint64 ChartRefresh::DueAtMs() const
{
    return pending && plot->isVisible() ? dueAtMs : -1;
}

void ChartRefresh::RedrawIfDue()
{
    if (!pending || !plot->isVisible()) {
        dueAtMs = -1;
        return;
    }
    const qint64 now = NowMs();
    if (now < dueAtMs)
        Schedule(now);
    else
        Redraw();
}

void ChartRefresh::Now()
{
    pending = true;
    if (plot->isVisible())
        Redraw();
}

bool ChartRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == plot && event->type() == QEvent::Show && pending)
        Redraw();
    return QObject::eventFilter(watched, event);
}

void ChartRefresh::Redraw()
{
    pending = false;
    dueAtMs = -1;
    due.stop();
    lastRedrawMs = NowMs();
    // Queued refresh: the picture reaches the screen with the window's next
    // paint, together with whatever else changed, instead of an immediate
    // repaint of its own.
    plot->replot(QCustomPlot::rpQueuedRefresh);
}
