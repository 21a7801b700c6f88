#include "chartrefresh.h"

#include <qcustomplot.h>

#include <QEvent>

ChartRefresh::ChartRefresh(QCustomPlot* plot) : QObject(plot), plot(plot)
{
    due.setSingleShot(true);
    connect(&due, &QTimer::timeout, this, [this] {
        if (pending && this->plot->isVisible())
            Redraw();
    });
    plot->installEventFilter(this);
}

void ChartRefresh::Request()
{
    pending = true;
    // Hidden: nothing to draw until the Show event.
    if (due.isActive() || !plot->isVisible())
        return;
    const qint64 interval = IntervalMs();
    const qint64 since = sinceRedraw.isValid() ? sinceRedraw.elapsed() : interval;
    // A timer even when due at once: all points of one receive tick go
    // into the same picture.
    due.start(int(qBound(qint64(0), interval - since, interval)));
}

int ChartRefresh::IntervalMs() const
{
    const QCPAxis* time = plot->xAxis;
    const int pixels = time->axisRect()->width();
    if (pixels <= 0)
        return minIntervalMs;
    const double msPerPixel = time->range().size() * 1000.0 / pixels;
    return int(qBound(double(minIntervalMs), msPerPixel / 2, double(maxIntervalMs)));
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
    due.stop();
    sinceRedraw.start();
    // Queued refresh: the picture reaches the screen with the window's next
    // paint, together with whatever else changed, instead of an immediate
    // repaint of its own.
    plot->replot(QCustomPlot::rpQueuedRefresh);
}
