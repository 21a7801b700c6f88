#include "chartrefresh.h"

#include "livechart.h"

#include <qcustomplot.h>

#include <QElapsedTimer>
#include <QEvent>

namespace {
ChartRefresh::Clock& ClockFunction()
{
    static ChartRefresh::Clock clock;
    return clock;
}

} // namespace

void ChartRefresh::SetClock(Clock clock)
{
    ClockFunction() = std::move(clock);
}

qint64 ChartRefresh::NowMs()
{
    if (ClockFunction())
        return ClockFunction()();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

qint64 ChartRefresh::NextFrameMs(qint64 nowMs, qint64 lastMs)
{
    const auto frameAtOrAfter = [](qint64 ms) {
        const qint64 frames = ms / minIntervalMs + (ms % minIntervalMs > 0 ? 1 : 0);
        return frames * minIntervalMs;
    };
    const qint64 next = frameAtOrAfter(qMax(qint64(0), nowMs));
    if (lastMs < 0)
        return next;
    // The frame after lastMs's. A change made late (its timer held up by
    // other work) keeps to the frames: the next comes sooner, never less
    // than half a frame later, instead of a whole frame late.
    return qMax(next, frameAtOrAfter(lastMs + minIntervalMs / 2));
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
    dueAtMs = NextFrameMs(now, lastRedrawMs);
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
    // Queued: the picture reaches the screen with the window's next paint,
    // together with whatever else changed, instead of an immediate repaint
    // of its own.
    if (auto* live = qobject_cast<LiveChart*>(plot))
        live->Redraw();
    else
        plot->replot(QCustomPlot::rpQueuedRefresh);
}
