#pragma once

#include <QMetaObject>
#include <QObject>

// Detaches (false) or reattaches (true) one handler of the window from one
// signal of one widget, given as SIGNAL() and SLOT() texts. A reattached
// handler is connected at most once, so it never runs twice for one signal;
// a handler the window does not define is passed over quietly.
inline void AttachHandler(QObject* sender, const char* signal, QObject* receiver, const char* slot,
                          bool attached)
{
    // SLOT() puts a one-character method code in front of the signature.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (receiver->metaObject()->indexOfSlot(signature.constData()) < 0)
        return;
    if (attached)
        QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
    else
        QObject::disconnect(sender, signal, receiver, slot);
}
