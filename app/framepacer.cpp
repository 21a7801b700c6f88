#include "framepacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FramePacer::FramePacer(QWidget* window) : QObject(window), window(window)
{
    held.setSingleShot(true);
    // The window's repaint manager posts one update request and waits for
    // it before posting another, so the held one must be delivered again.
    connect(&held, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(this->window, new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    });
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window || event->type() != QEvent::UpdateRequest)
        return QObject::eventFilter(watched, event);
    const qint64 since = sincePaint.isValid() ? sincePaint.elapsed() : minIntervalMs;
    if (since < minIntervalMs) {
        if (!held.isActive())
            held.start(int(minIntervalMs - since));
        return true;
    }
    sincePaint.start();
    return false;
}
