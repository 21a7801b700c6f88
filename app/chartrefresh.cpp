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
    const qint64 since = sinceRedraw.isValid() ? sinceRedraw.elapsed() : minIntervalMs;
    // A timer even when due at once: all points of one receive tick go
    // into the same picture.
    due.start(int(qBound<qint64>(0, minIntervalMs - since, minIntervalMs)));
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
    plot->replot(QCustomPlot::rpRefreshHint);
}
