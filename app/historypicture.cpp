#include "historypicture.h"

#include "boundedgraph.h"

#include <limits>

namespace {
constexpr double unlike = std::numeric_limits<double>::infinity();

// Where coord lies in range, as a share of the range.
double Share(const QCPRange& range, double coord)
{
    return (coord - range.lower) / range.size();
}

// How far the coordinates from low to high move on axis, in pixels, when its
// range goes from then to now. On a linear axis the two ends move farthest.
double AxisDrift(const QCPAxis* axis, const QCPRange& then, const QCPRange& now, double low,
                 double high)
{
    if (axis->scaleType() != QCPAxis::stLinear || then.size() <= 0 || now.size() <= 0)
        return unlike;
    const int length = axis->orientation() == Qt::Horizontal ? axis->axisRect()->width()
                                                             : axis->axisRect()->height();
    return length * qMax(qAbs(Share(then, low) - Share(now, low)),
                         qAbs(Share(then, high) - Share(now, high)));
}
} // namespace

HistoryPicture::HistoryPicture(QCustomPlot* plot, IsLive isLive)
    : QCPLayerable(plot), isLive(std::move(isLive))
{
}

QVector<BoundedGraph*> HistoryPicture::Graphs() const
{
    QVector<BoundedGraph*> graphs;
    if (!layer())
        return graphs;
    for (QCPLayerable* child : layer()->children()) {
        auto* graph = dynamic_cast<BoundedGraph*>(child);
        if (graph && graph->realVisibility())
            graphs.append(graph);
    }
    return graphs;
}

QVector<HistoryPicture::Shown> HistoryPicture::ShownNow(const QVector<BoundedGraph*>& graphs) const
{
    QVector<Shown> shown;
    shown.reserve(graphs.size());
    for (BoundedGraph* graph : graphs) {
        QCPAxis* keyAxis = graph->keyAxis();
        QCPAxis* valueAxis = graph->valueAxis();
        shown.append(Shown{graph, graph->Revision(), graph->dataCount(), keyAxis, valueAxis,
                           keyAxis ? keyAxis->range() : QCPRange(),
                           valueAxis ? valueAxis->range() : QCPRange(), graph->pen()});
    }
    return shown;
}

double HistoryPicture::Drift(const QVector<Shown>& then, const QVector<Shown>& now)
{
    if (then.size() != now.size())
        return unlike;
    double drift = 0;
    for (int i = 0; i < now.size(); ++i) {
        const Shown& a = then.at(i);
        const Shown& b = now.at(i);
        if (a.graph != b.graph || a.revision != b.revision || b.points < a.points ||
            a.keyAxis != b.keyAxis || a.valueAxis != b.valueAxis || !b.keyAxis || !b.valueAxis ||
            a.pen != b.pen)
            return unlike;
        if (a.points == 0)
            continue;
        // Points are only added at the end while the revision holds.
        const QCPGraphDataContainer::const_iterator first = a.graph->data()->constBegin();
        drift = qMax(drift, AxisDrift(b.keyAxis, a.keyRange, b.keyRange, first->key,
                                      (first + (a.points - 1))->key));
        // The values of all points held now: those drawn then lie within.
        bool found = false;
        const QCPRange values = a.graph->getValueRange(found);
        if (found)
            drift = qMax(drift, AxisDrift(b.valueAxis, a.valueRange, b.valueRange, values.lower,
                                          values.upper));
    }
    return drift;
}

void HistoryPicture::draw(QCPPainter* painter)
{
    const QVector<BoundedGraph*> graphs = Graphs();
    for (BoundedGraph* graph : graphs)
        graph->DrawFrom(-1);
    bool plain = !graphs.isEmpty() && isLive && isLive(painter->device());
    for (const BoundedGraph* graph : graphs) {
        plain = plain && graph->IsPlainLine() && graph->HasOwnPoints() &&
                graph->DrawingArea() == graphs.first()->DrawingArea();
    }
    if (!plain || graphs.first()->DrawingArea().isEmpty()) {
        pictureArea = QRect();
        lastRedraw.clear();
        return;
    }

    const QRect area = graphs.first()->DrawingArea();
    const QVector<Shown> now = ShownNow(graphs);
    const bool fits = pictureArea == area &&
                      picture.devicePixelRatio() == painter->device()->devicePixelRatioF() &&
                      Drift(inPicture, now) <= maxDriftPixels;
    // A new picture pays when the next redraw can use it: the axes moved
    // less since the last redraw than half of what a picture allows.
    const bool worthTaking =
        !fits && lastArea == area && Drift(lastRedraw, now) <= maxDriftPixels / 2;
    lastArea = area;
    lastRedraw = now;
    if (fits) {
        ++reuses;
    } else if (worthTaking) {
        Take(painter, graphs, area);
        inPicture = now;
    } else {
        pictureArea = QRect();
        return;
    }
    painter->drawImage(area.topLeft(), picture);
    // Each line goes on from the last point in the picture.
    for (int i = 0; i < graphs.size(); ++i)
        graphs.at(i)->DrawFrom(qMax(0, inPicture.at(i).points - 1));
}

void HistoryPicture::Take(QCPPainter* painter, const QVector<BoundedGraph*>& graphs,
                          const QRect& area)
{
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    if (picture.size() != pixels)
        picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QCPPainter onPicture(&picture);
    onPicture.setRenderHints(painter->renderHints());
    onPicture.setModes(painter->modes());
    onPicture.translate(-area.topLeft());
    for (BoundedGraph* graph : graphs)
        graph->DrawAll(&onPicture);
    pictureArea = area;
}
