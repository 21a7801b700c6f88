/*
 * Wraps a widget in a child that paints a cached pixmap of the parent's own drawing under that
 * rectangle, then hosts the widget in a zero-margin layout. The pixmap is rebuilt lazily in
 * paintEvent after a parent resize, a move, or a palette, style, enabled or font change drops it.
 */
#include "opaquebacking.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {
class OpaqueBacking : public QWidget
{
public:
    explicit OpaqueBacking(QWidget* parent) : QWidget(parent)
    {
        // The pixmap covers every pixel, so Qt need not paint the parent beneath first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        parent->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        // The pixmap is sized in device pixels: at ratio 1.5 a 100x20 backing needs 150x30.
        if (picture.isNull() || picture.size() != size() * ratio) {
            // The parent alone, without its children (this backing among
            // them): its background and what it draws itself here.
            picture = QPixmap(size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            // The parent's region at this widget's geometry lands at the pixmap's origin; without
            // DrawChildren, this backing and the wrapped widget stay out of the picture.
            parentWidget()->render(&picture, QPoint(), QRegion(geometry()),
                                   QWidget::DrawWindowBackground);
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, picture);
    }

    // What lies behind changes with the parent's size and the place in it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            picture = QPixmap();
        return QWidget::eventFilter(watched, event);
    }
    void moveEvent(QMoveEvent*) override { picture = QPixmap(); }

    void changeEvent(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
        case QEvent::FontChange:
            picture = QPixmap();
            break;
        default:
            break;
        }
        QWidget::changeEvent(event);
    }

private:
    QPixmap picture;
};
} // namespace

void PutOnOpaqueBacking(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return;
    auto* backing = new OpaqueBacking(parent);
    backing->setSizePolicy(widget->sizePolicy());
    // A null result means the widget was not in this layout, so the unused backing is deleted and
    // nothing moves.
    QLayoutItem* replaced = layout->replaceWidget(widget, backing);
    if (!replaced) {
        delete backing;
        return;
    }
    // Only the old layout item goes; the widget itself is re-added below.
    delete replaced;
    auto* inner = new QHBoxLayout(backing);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(widget);
}
