#include "livereadout.h"

#include "opaquebacking.h"

#include <QEvent>
#include <QSpinBox>

LiveReadout::LiveReadout(QSpinBox* box) : QObject(box), box(box)
{
    due.setSingleShot(true);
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
    const qint64 since = sinceApplied.isValid() ? sinceApplied.elapsed() : minIntervalMs;
    // A timer even when due at once: the values of one receive tick are
    // shown together.
    due.start(int(qBound(qint64(0), minIntervalMs - since, qint64(minIntervalMs))));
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
    sinceApplied.start();
    box->setValue(newest);
}
