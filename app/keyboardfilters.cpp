/*
 * Four event filters adapt widgets to keyboard use. One swallows clicks and the keys that would
 * change an indicator, and one holds back a slider's Home or End value until the key is let go.
 * One turns the menu keys into a chart's context-menu request, and one recolours labels while a
 * watched widget is shown. The constructors taking a widget install the filter on it and make it
 * that widget's child; IndicatorOnly is installed by its caller.
 */
#include "keyboardfilters.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QSlider>

#include <qcustomplot.h>

// Mouse presses are consumed; key events go on to the key check below; all other events take the
// default path.
bool IndicatorOnly::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    // Only the value-changing keys are consumed; others such as Tab return false, so focus can
    // still move on.
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return false;
    }
}

EndKeysOnRelease::EndKeysOnRelease(QSlider* slider) : QObject(slider), slider(slider)
{
    slider->installEventFilter(this);
}

bool EndKeysOnRelease::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Home && key->key() != Qt::Key_End)
            return false;
        pendingKey = key->key();
        // With tracking off, setSliderPosition moves the handle without changing the value or
        // emitting valueChanged.
        const bool tracking = slider->hasTracking();
        slider->setTracking(false);
        slider->setSliderPosition(pendingKey == Qt::Key_Home ? slider->minimum()
                                                             : slider->maximum());
        slider->setTracking(tracking);
        return true;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases of a held key are consumed unsent, so the value is sent once, on
        // the real release.
        if (key->key() != pendingKey)
            return false;
        if (!key->isAutoRepeat()) {
            pendingKey = 0;
            slider->triggerAction(key->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                             : QAbstractSlider::SliderToMaximum);
        }
        return true;
    }
    case QEvent::FocusOut:
        if (pendingKey != 0) {
            pendingKey = 0;
            // Moves the handle back to the value that was never changed.
            slider->setSliderPosition(slider->value());
        }
        return false;
    default:
        return false;
    }
}

ChartMenuKeys::ChartMenuKeys(QCustomPlot* plot) : QObject(plot), plot(plot)
{
    plot->installEventFilter(this);
}

bool ChartMenuKeys::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool menuKey = key->key() == Qt::Key_Menu ||
                         (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    if (!menuKey)
        return false;
    emit plot->customContextMenuRequested(plot->rect().center());
    return true;
}

TextOverAlarm::TextOverAlarm(QWidget* alarm, QList<QLabel*> texts)
    : QObject(alarm), texts(std::move(texts))
{
    alarm->installEventFilter(this);
}

bool TextOverAlarm::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        const bool shown = event->type() == QEvent::Show;
        for (QLabel* text : texts) {
            // Starts from the parent's palette, so on Hide the label goes back to the inherited
            // colours.
            QPalette palette = text->parentWidget()->palette();
            if (shown)
                palette.setColor(QPalette::WindowText, Qt::black);
            text->setPalette(palette);
        }
    }
    return false;
}
