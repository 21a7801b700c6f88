#include "livechart.h"

#include "axislabelpicture.h"
#include "boundedgraph.h"
#include "historypicture.h"

#include <QStaticText>
#include <QtMath>

// The bottom buffer, cleared to an opaque colour: it stays a pixmap without
// alpha, which is copied rather than blended onto the window.
class LiveChart::OpaqueBuffer : public QCPPaintBufferPixmap
{
public:
    OpaqueBuffer(const QSize& size, double devicePixelRatio, const QBrush* background)
        : QCPPaintBufferPixmap(size, devicePixelRatio), background(background)
    {
    }

    void clear(const QColor&) override { mBuffer.fill(background->color()); }
    // A replot draws every layer into the buffer before it returns.
    void donePainting() override { holdsLatest = true; }
    const QPaintDevice* Device() const { return &mBuffer; }

    // Whether the last redraw went into the buffer, not onto the window.
    bool holdsLatest = false;

private:
    const QBrush* background;
};

namespace {
// A plottable's legend entry whose size is measured again only when what it
// depends on changed; it draws as QCPPlottableLegendItem does.
class SizedLegendItem : public QCPPlottableLegendItem
{
public:
    using QCPPlottableLegendItem::QCPPlottableLegendItem;

protected:
    QSize minimumOuterSizeHint() const override
    {
        if (!mPlottable)
            return QSize();
        const Measure now{mPlottable->name(), getFont(), mParentLegend->iconSize(),
                          mParentLegend->iconTextPadding(), mMargins};
        if (!measured || !(now == key)) {
            key = now;
            size = QCPPlottableLegendItem::minimumOuterSizeHint();
            measured = true;
        }
        return size;
    }

    // Draws as QCPPlottableLegendItem does, with the name's layout kept:
    // laying the text out again is most of an entry's redraw.
    void draw(QCPPainter* painter) override
    {
        auto* graph = dynamic_cast<BoundedGraph*>(mPlottable);
        if (!graph) {
            QCPPlottableLegendItem::draw(painter);
            return;
        }
        if (name.text() != mPlottable->name() || nameFont != getFont()) {
            name.setText(mPlottable->name());
            name.setTextFormat(Qt::PlainText);
            name.setPerformanceHint(QStaticText::AggressiveCaching);
            nameFont = getFont();
            name.prepare(QTransform(), nameFont);
        }
        painter->setFont(nameFont);
        painter->setPen(QPen(getTextColor()));
        const QSize iconSize = mParentLegend->iconSize();
        const QRect iconRect(mRect.topLeft(), iconSize);
        painter->drawStaticText(
            QPoint(mRect.x() + iconSize.width() + mParentLegend->iconTextPadding(), mRect.y()),
            name);
        painter->save();
        painter->setClipRect(iconRect, Qt::IntersectClip);
        graph->DrawLegendIcon(painter, iconRect);
        painter->restore();
        if (getIconBorderPen().style() != Qt::NoPen) {
            painter->setPen(getIconBorderPen());
            painter->setBrush(Qt::NoBrush);
            const int halfPen = qCeil(painter->pen().widthF() * 0.5) + 1;
            painter->setClipRect(mOuterRect.adjusted(-halfPen, -halfPen, halfPen, halfPen));
            painter->drawRect(iconRect);
        }
    }

private:
    struct Measure
    {
        QString name;
        QFont font;
        QSize iconSize;
        int iconTextPadding;
        QMargins margins;
        bool operator==(const Measure& other) const
        {
            return name == other.name && font == other.font && iconSize == other.iconSize &&
                   iconTextPadding == other.iconTextPadding && margins == other.margins;
        }
    };
    mutable Measure key{};
    mutable QSize size;
    mutable bool measured = false;
    QStaticText name;
    QFont nameFont;
};
} // namespace

LiveChart::LiveChart(QWidget* parent) : QCustomPlot(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Every layer shares the one opaque buffer. The overlay layer would have
    // a transparent buffer of its own only to show a selection rectangle.
    layer("overlay")->setMode(QCPLayer::lmLogical);
    // QCustomPlot makes its buffers on the first replot, keeping any that
    // are there already.
    buffer = new OpaqueBuffer(viewport().size(), bufferDevicePixelRatio(), &mBackgroundBrush);
    QSharedPointer<QCPAbstractPaintBuffer> shared(buffer);
    if (mPaintBuffers.isEmpty())
        mPaintBuffers.append(shared);
    else
        mPaintBuffers[0] = shared;
    // On the graphs' layer ("main"), before any graph. What the window
    // shows, from its paint or from the buffer, may use the picture.
    history = new HistoryPicture(this, [this](const QPaintDevice* device) {
        const bool ownBuffer = !mPaintBuffers.isEmpty() && mPaintBuffers.first().data() == buffer;
        return device == this || (ownBuffer && device == buffer->Device());
    });
    for (QCPAxis* axis : axisRect()->axes())
        DrawAxisLabelFromPicture(axis);
}

int LiveChart::HistoryReuses() const
{
    return history->Reuses();
}

void LiveChart::Redraw()
{
    emit beforeReplot();
    buffer->holdsLatest = false;
    update();
    emit afterReplot();
}

void LiveChart::paintEvent(QPaintEvent*)
{
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    if (buffer->holdsLatest) {
        for (const QSharedPointer<QCPAbstractPaintBuffer>& layers : qAsConst(mPaintBuffers))
            layers->draw(&painter);
        return;
    }
    // As a replot draws into the buffer: cleared to the background, then
    // the layout and every layer.
    painter.fillRect(mViewport, mBackgroundBrush.color());
    draw(&painter);
}

void LiveChart::KeepLegendSizes()
{
    for (int i = 0; i < plottableCount(); ++i) {
        QCPAbstractPlottable* entry = plottable(i);
        QCPPlottableLegendItem* item = legend->itemWithPlottable(entry);
        if (!item || dynamic_cast<SizedLegendItem*>(item))
            continue;
        // Same place in the legend, same look.
        int row = -1;
        int column = -1;
        for (int r = 0; r < legend->rowCount() && row < 0; ++r) {
            for (int c = 0; c < legend->columnCount(); ++c) {
                if (legend->element(r, c) == item) {
                    row = r;
                    column = c;
                    break;
                }
            }
        }
        if (row < 0)
            continue;
        auto* sized = new SizedLegendItem(legend, entry);
        sized->setFont(item->font());
        sized->setTextColor(item->textColor());
        sized->setSelectedFont(item->selectedFont());
        sized->setSelectedTextColor(item->selectedTextColor());
        sized->setSelectable(item->selectable());
        sized->setMargins(item->margins());
        legend->remove(item); // deletes it
        legend->addElement(row, column, sized);
    }
}
