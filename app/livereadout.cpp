#include "livereadout.h"

#include "opaquebacking.h"

#include <QEvent>
#include <QSpinBox>

LiveReadout::LiveReadout(QSpinBox* box) : QObject(box), box(box)
{
    due.setSingleShot(true);
    // As precise as the chart's redraw timer: both come due on the same
    // frame (ChartRefresh::NextFrameMs) in one pass of the event loop.
    due.setTimerType(Qt::PreciseTimer);
    connect(&due, &QTimer::timeout, this, [this] {
        if (pending && this->box->isVisible())
            Apply();
    });
    box->installEventFilter(this);
    // Each value repaints the box; over a backing, not the group around it.
    PutOnOpaqueBacking(box);
}

void LiveReadout::Show(int value)
{
    newest = value;
    pending = value != box->value();
    // Hidden: nothing to lay out until the Show event.
    if (!pending || due.isActive() || !box->isVisible())
        return;
    // On the charts' frames; a timer even when due at once: the values of
    // one receive tick are shown together.
    const qint64 now = ChartRefresh::NowMs();
    due.start(int(qBound(qint64(0), ChartRefresh::NextFrameMs(now, lastAppliedMs) - now,
                         qint64(minIntervalMs))));
}

bool LiveReadout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box && event->type() == QEvent::Show && pending)
        Apply();
    return QObject::eventFilter(watched, event);
}

void LiveReadout::Apply()
{
    pending = false;
    due.stop();
    lastAppliedMs = ChartRefresh::NowMs();
    box->setValue(newest);
}
