#include "livechart.h"

namespace {
// The bottom buffer, cleared to an opaque colour: it stays a pixmap without
// alpha, which is copied rather than blended onto the window.
class OpaqueBuffer : public QCPPaintBufferPixmap
{
public:
    OpaqueBuffer(const QSize& size, double devicePixelRatio, const QBrush* background)
        : QCPPaintBufferPixmap(size, devicePixelRatio), background(background)
    {
    }

    void clear(const QColor&) override { mBuffer.fill(background->color()); }

private:
    const QBrush* background;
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
    QSharedPointer<QCPAbstractPaintBuffer> buffer(
        new OpaqueBuffer(viewport().size(), bufferDevicePixelRatio(), &mBackgroundBrush));
    if (mPaintBuffers.isEmpty())
        mPaintBuffers.append(buffer);
    else
        mPaintBuffers[0] = buffer;
}

void LiveChart::paintEvent(QPaintEvent*)
{
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : qAsConst(mPaintBuffers))
        buffer->draw(&painter);
}
