/*
 * Replaces a QCustomPlot axis's painter with a subclass that draws the ticks and tick labels
 * through the base painter, then draws the label from a cached image. AxisPainterOf reaches the
 * axis's protected painter pointer. DrawAxisLabelFromPicture swaps that painter once, copying the
 * old painter's settings into the new one before deleting the old one. size() adds the label's
 * height and padding to the size the base painter reports without the label. draw() draws without
 * the label, then DrawLabel places the picture where the base painter marked the empty label's box
 * and sets the selection box the label would have had.
 */
#include "axislabelpicture.h"

#include <qcustomplot.h>

#include <QImage>

namespace {
// QCPAxis keeps its painter in a protected member; a pointer to that member
// reaches it without deriving from the axis.
struct AxisPainterOf : QCPAxis
{
    // Returns a reference to the axis's painter pointer, so a caller can both read it and replace
    // it.
    static QCPAxisPainterPrivate*& Of(QCPAxis* axis)
    {
        // A pointer to member formed inside a derived class may name the base's protected member.
        // Applying it to a plain QCPAxis* then avoids the access check that axis->mAxisPainter
        // would fail.
        constexpr QCPAxisPainterPrivate* QCPAxis::*painter = &AxisPainterOf::mAxisPainter;
        return axis->*painter;
    }
};

class LabelPicturePainter : public QCPAxisPainterPrivate
{
public:
    // Takes over what the axis set on the painter it had: the axis passes
    // some of its settings only when they change.
    LabelPicturePainter(QCustomPlot* plot, const QCPAxisPainterPrivate& from)
        : QCPAxisPainterPrivate(plot)
    {
        // Copies every setting the base painter reads while sizing or drawing. A setting left out
        // would keep the base constructor's default until the axis next happened to pass it.
        type = from.type;
        basePen = from.basePen;
        lowerEnding = from.lowerEnding;
        upperEnding = from.upperEnding;
        labelPadding = from.labelPadding;
        labelFont = from.labelFont;
        labelColor = from.labelColor;
        label = from.label;
        tickLabelPadding = from.tickLabelPadding;
        tickLabelRotation = from.tickLabelRotation;
        tickLabelSide = from.tickLabelSide;
        substituteExponent = from.substituteExponent;
        numberMultiplyCross = from.numberMultiplyCross;
        tickLengthIn = from.tickLengthIn;
        tickLengthOut = from.tickLengthOut;
        subTickLengthIn = from.subTickLengthIn;
        subTickLengthOut = from.subTickLengthOut;
        tickPen = from.tickPen;
        subTickPen = from.subTickPen;
        tickLabelFont = from.tickLabelFont;
        tickLabelColor = from.tickLabelColor;
        axisRect = from.axisRect;
        viewportRect = from.viewportRect;
        offset = from.offset;
        abbreviateDecimalPowers = from.abbreviateDecimalPowers;
        reversedEndings = from.reversedEndings;
        subTickPositions = from.subTickPositions;
        tickPositions = from.tickPositions;
        tickLabels = from.tickLabels;
    }

    // Also falls back to the base painter for an empty label, for a painter that must not cache
    // (export to a file or printer), and for a painter that is already transformed, since the
    // picture's pixel placement assumes an untransformed painter.
    void draw(QCPPainter* painter) override
    {
        // Before the first layout the axis has no length to take a picture
        // along.
        if (label.isEmpty() || painter->modes().testFlag(QCPPainter::pmNoCaching) ||
            !painter->transform().isIdentity() || axisRect.isEmpty()) {
            QCPAxisPainterPrivate::draw(painter);
            return;
        }
        // Everything but the label, which then starts where the base
        // painter marks the (empty) label's selection box: past the ticks
        // and the tick labels it drew.
        const QString text = label;
        // With the label cleared, the base painter skips the text but still marks the label's near
        // edge in labelSelectionBox, which Place and DrawLabel read. The text must be restored
        // before DrawLabel, which paints label.
        label.clear();
        QCPAxisPainterPrivate::draw(painter);
        label = text;
        DrawLabel(painter);
    }

    // Measures the text only when text or font changed since the last call. For example, a base
    // size of 40 without the label, a 14-pixel label and padding 5 give 59. The padding is added
    // here because the base painter adds none for an empty label.
    int size() override
    {
        if (label.isEmpty())
            return QCPAxisPainterPrivate::size();
        const QString text = label;
        label.clear();
        const int withoutLabel = QCPAxisPainterPrivate::size();
        label = text;
        if (sizeKey.text != label || sizeKey.font != labelFont) {
            sizeKey = {label, labelFont};
            labelHeight =
                QFontMetrics(labelFont)
                    .boundingRect(0, 0, 0, 0,
                                  Qt::TextDontClip | Qt::AlignHCenter | Qt::AlignVCenter, label)
                    .height();
        }
        return withoutLabel + labelHeight + labelPadding;
    }

private:
    struct TextKey
    {
        QString text;
        QFont font;
    };

    // The label's text box and how the base painter turns it onto the axis.
    void Place(int height, QRect& box, QTransform& turn) const
    {
        const QRect labelBox = labelSelectionBox();
        switch (type) {
        case QCPAxis::atLeft: {
            const QPoint origin = axisRect.bottomLeft() + QPoint(-offset, 0);
            const int margin = origin.x() - labelBox.left();
            box = QRect(0, 0, axisRect.height(), height);
            turn = QTransform().translate(origin.x() - margin - height, origin.y()).rotate(-90);
            break;
        }
        case QCPAxis::atRight: {
            const QPoint origin = axisRect.bottomRight() + QPoint(+offset, 0);
            const int margin = labelBox.left() - origin.x();
            box = QRect(0, 0, axisRect.height(), height);
            turn = QTransform()
                       .translate(origin.x() + margin + height, origin.y() - axisRect.height())
                       .rotate(90);
            break;
        }
        case QCPAxis::atTop: {
            const QPoint origin = axisRect.topLeft() + QPoint(0, -offset);
            const int margin = origin.y() - labelBox.top();
            box = QRect(origin.x(), origin.y() - margin - height, axisRect.width(), height);
            turn = QTransform();
            break;
        }
        case QCPAxis::atBottom: {
            const QPoint origin = axisRect.bottomLeft() + QPoint(0, +offset);
            const int margin = labelBox.top() - origin.y();
            box = QRect(origin.x(), origin.y() + margin, axisRect.width(), height);
            turn = QTransform();
            break;
        }
        }
    }

    void DrawLabel(QCPPainter* painter)
    {
        // The height comes from the target painter's font metrics, which may differ from the plain
        // QFontMetrics that size() uses. A new text or font also drops the picture.
        if (drawKey.text != label || drawKey.font != labelFont) {
            drawKey = {label, labelFont};
            painter->setFont(labelFont);
            drawnHeight =
                painter->fontMetrics().boundingRect(0, 0, 0, 0, Qt::TextDontClip, label).height();
            picture = QImage();
        }
        QRect box;
        QTransform turn;
        Place(drawnHeight, box, turn);
        // Rotations by quarter turns and whole-pixel moves: the device
        // rectangle is whole pixels, and a picture of the text drawn at
        // the origin looks the same anywhere.
        const QRect onDevice = turn.mapRect(QRectF(box)).toAlignedRect();
        const qreal ratio = painter->device()->devicePixelRatioF();
        // The picture is rebuilt when anything that changes its pixels changes: the axis length,
        // the side, the colour, the device pixel ratio or the device size. An axis that has only
        // moved reuses the picture at the new place.
        if (picture.isNull() || pictureBox != box.size() || pictureType != type ||
            pictureColor != labelColor || picture.devicePixelRatio() != ratio ||
            pictureSize != onDevice.size()) {
            // The image is sized in physical pixels: a 100x14 device rectangle at ratio 2 makes a
            // 200x28 image, which is drawn back over 100x14 logical pixels.
            picture = QImage((QSizeF(onDevice.size()) * ratio).toSize(),
                             QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QCPPainter onPicture(&picture);
            // Copies the target's render hints, so the text is antialiased as it would be when
            // drawn directly.
            onPicture.setRenderHints(painter->renderHints());
            // Applies turn first, then the shift by the device rectangle's corner, so the text
            // lands at the image's origin. Drawing the image at onDevice.topLeft() then puts it
            // where drawText with turn would have.
            onPicture.setTransform(turn *
                                   QTransform::fromTranslate(-onDevice.left(), -onDevice.top()));
            onPicture.setFont(labelFont);
            onPicture.setPen(QPen(labelColor));
            onPicture.drawText(box, Qt::TextDontClip | Qt::AlignCenter, label);
            pictureBox = box.size();
            pictureType = type;
            pictureColor = labelColor;
            pictureSize = onDevice.size();
        }
        painter->drawImage(onDevice.topLeft(), picture);
        // The label's selection box (where a click reaches the axis), set
        // as the base painter sets it, from the near edge it marked.
        QRect labelBox = labelSelectionBox();
        const int height = drawnHeight;
        const int nearX = labelBox.left();
        const int nearY = labelBox.top();
        switch (type) {
        case QCPAxis::atLeft:
            // Each case stretches the box height pixels outward from the near edge, toward smaller
            // coordinates on the left and top. For right and bottom the corners come reversed,
            // which normalized() puts in order.
            labelBox.setCoords(nearX - height, labelBox.top(), nearX, labelBox.bottom());
            break;
        case QCPAxis::atRight:
            labelBox.setCoords(nearX + height, labelBox.top(), nearX, labelBox.bottom());
            break;
        case QCPAxis::atTop:
            labelBox.setCoords(labelBox.left(), nearY - height, labelBox.right(), nearY);
            break;
        case QCPAxis::atBottom:
            labelBox.setCoords(labelBox.left(), nearY + height, labelBox.right(), nearY);
            break;
        }
        mLabelSelectionBox = labelBox.normalized();
    }

    // sizeKey and labelHeight cache the measurement for size(). drawKey and drawnHeight cache the
    // one for DrawLabel. The picture fields record what the cached image was drawn for.
    TextKey sizeKey;
    int labelHeight = 0;
    TextKey drawKey;
    int drawnHeight = 0;
    QImage picture;
    QSize pictureBox;
    QSize pictureSize;
    QCPAxis::AxisType pictureType = QCPAxis::atLeft;
    QColor pictureColor;
};
} // namespace

// Tells by the dynamic type of the axis's current painter.
bool DrawsAxisLabelFromPicture(QCPAxis* axis)
{
    return dynamic_cast<LabelPicturePainter*>(AxisPainterOf::Of(axis)) != nullptr;
}

void DrawAxisLabelFromPicture(QCPAxis* axis)
{
    // A second call returns at once, so each axis gets at most one such painter. The old painter
    // is deleted only after its settings were copied, and the new painter sits in the same pointer
    // the axis used for the old one.
    QCPAxisPainterPrivate*& painter = AxisPainterOf::Of(axis);
    if (dynamic_cast<LabelPicturePainter*>(painter))
        return;
    QCPAxisPainterPrivate* replaced = painter;
    painter = new LabelPicturePainter(axis->parentPlot(), *replaced);
    delete replaced;
}
