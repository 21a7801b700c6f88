/*
 * Implements a QCPGraph that caps its point count and keeps redraws of long runs cheap. AddPoint
 * inserts through the data container, updates the running value range and the per-block value
 * spans, records changes of point kind, and then thins older points once the cap is passed;
 * ClearPoints resets all of this. The range and the spans are trusted only while the container
 * pointer and size match what AddPoint last recorded, so any edit made around AddPoint sends
 * getValueRange and getOptimizedLineData back to QCPGraph. revision counts changes that disturb
 * earlier points, and drawFrom lets a caller draw only the tail past an already pictured prefix.
 */
#include "boundedgraph.h"

#include "columnorder.h"

#include <cmath>
#include <limits>

namespace {
constexpr int thinGroup = 4; // older points taken together; each group keeps two

// Appends the lowest and the highest point of group (in time order); a group
// without a spread of values (or without numbers) keeps its first and last.
void KeepExtremes(const QCPGraphData* group, int count, QVector<QCPGraphData>& out)
{
    int low = -1;
    int high = -1;
    for (int i = 0; i < count; ++i) {
        const double value = group[i].value;
        if (std::isnan(value))
            continue;
        if (low < 0 || value < group[low].value)
            low = i;
        if (high < 0 || value > group[high].value)
            high = i;
    }
    if (low < 0 || low == high) {
        low = 0;
        high = count - 1;
    }
    out.append(group[qMin(low, high)]);
    out.append(group[qMax(low, high)]);
}
} // namespace

// Thins only whole groups of four in the older part, leaving the last recentPoints and up to three
// leftover older points as they are. For example, with limits 6 and 6 and 15 points, older is 9
// and grouped is 8, so points 0 to 7 become four and points 8 to 14 are kept, giving 11.
bool ThinOlderPoints(QVector<QCPGraphData>& data, const ChartLimits& limits)
{
    const int capacity = limits.recentPoints + limits.olderPoints;
    if (data.size() <= capacity)
        return false;
    const int older = data.size() - limits.recentPoints;
    const int grouped = older - older % thinGroup;
    QVector<QCPGraphData> kept;
    kept.reserve(capacity + 1);
    for (int first = 0; first < grouped; first += thinGroup)
        KeepExtremes(data.constData() + first, thinGroup, kept);
    for (int i = grouped; i < data.size(); ++i)
        kept.append(data.at(i));
    data = kept;
    return true;
}

// spanData starts at the graph's own container with spanSize 0, so a new, empty graph already
// counts as valid.
BoundedGraph::BoundedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, ChartLimits limits)
    : QCPGraph(keyAxis, valueAxis), limits(limits), spanData(mDataContainer.data())
{
}

void BoundedGraph::AddPoint(double key, double value)
{
    // Validity is checked before adding, because afterwards the size no longer equals spanSize.
    // Only a graph that was valid before this point may keep its range and spans.
    const bool spanValid = ValueSpanValid();
    // A point before the last one is inserted, which moves the later
    // points out of their blocks.
    if (!mDataContainer->isEmpty() && key < (mDataContainer->constEnd() - 1)->key) {
        blockSpans.clear();
        ++revision;
    }
    mDataContainer->add(QCPGraphData(key, value));
    // A run is recorded only when the kind differs from the last run's, so further points of one
    // kind add nothing.
    if (currentKind >= 0 && (kindRuns.isEmpty() || kindRuns.last().kind != currentKind))
        kindRuns.append(KindRun{key, currentKind});
    if (spanValid) {
        if (!std::isnan(value)) {
            if (haveValues) {
                valueSpan.expand(value);
            } else {
                valueSpan = QCPRange(value, value);
                haveValues = true;
            }
        }
        // spanSize follows the new size, so the range stays valid for the next call.
        spanSize = mDataContainer->size();
        SpanNewBlocks();
    }
    ThinIfFull();
}

void BoundedGraph::ClearPoints()
{
    // Takes spanData from the container again, so data replaced past AddPoint become trusted again
    // once cleared.
    mDataContainer->clear();
    ++revision;
    haveValues = false;
    valueSpan = QCPRange();
    spanData = mDataContainer.data();
    spanSize = 0;
    blockSpans.clear();
    kinds.clear();
    kindRuns.clear();
    currentKind = -1;
}

// Kinds are looked up by title, so a title seen before reuses its index rather than adding a new
// kind.
void BoundedGraph::SetPointKind(const QString& title)
{
    if (currentKind >= 0 && kinds.at(currentKind) == title)
        return;
    currentKind = int(kinds.indexOf(title));
    if (currentKind < 0) {
        kinds.append(title);
        currentKind = int(kinds.size()) - 1;
    }
}

// Copies the points out, thins them and writes them back marked as already sorted. valueSpan is
// kept because thinning keeps each group's extremes; the block spans restart because indices after
// the thinned part shift. Validity is read before set(), which changes the size.
void BoundedGraph::ThinIfFull()
{
    if (mDataContainer->size() <= limits.recentPoints + limits.olderPoints)
        return;
    const bool spanValid = ValueSpanValid();
    QVector<QCPGraphData> points;
    points.reserve(mDataContainer->size());
    for (auto it = mDataContainer->constBegin(); it != mDataContainer->constEnd(); ++it)
        points.append(*it);
    ThinOlderPoints(points, limits);
    mDataContainer->set(points, true);
    ++revision;
    blockSpans.clear();
    if (spanValid) {
        spanSize = mDataContainer->size();
        SpanNewBlocks();
    }
}

// Only complete blocks get a span; a partial last block is walked point by point when drawing.
// With 8-point blocks and 20 points, blocks 0 and 1 get spans and points 16 to 19 wait. A block of
// only NaN values keeps NaN bounds, which no later comparison takes as lower or higher.
void BoundedGraph::SpanNewBlocks()
{
    const QCPGraphData* first = mDataContainer->constBegin();
    const int complete = mDataContainer->size() / blockPoints;
    while (blockSpans.size() < complete) {
        const QCPGraphData* point = first + blockSpans.size() * blockPoints;
        // Not-a-number values are passed over, as the line sampling does.
        BlockSpan span{std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::quiet_NaN()};
        for (int i = 0; i < blockPoints; ++i, ++point) {
            if (std::isnan(point->value))
                continue;
            if (std::isnan(span.low) || point->value < span.low)
                span.low = point->value;
            if (std::isnan(span.high) || point->value > span.high)
                span.high = point->value;
        }
        blockSpans.append(span);
    }
}

bool BoundedGraph::ValueSpanValid() const
{
    return spanData == mDataContainer.data() && spanSize == mDataContainer->size();
}

QCPRange BoundedGraph::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                     const QCPRange& inKeyRange) const
{
    // The cached range answers only the unrestricted query, over both signs and all keys. Any sign
    // domain or key range is computed by QCPGraph.
    if (inSignDomain == QCP::sdBoth && inKeyRange == QCPRange() && ValueSpanValid()) {
        foundRange = haveValues;
        return haveValues ? valueSpan : QCPRange();
    }
    return QCPGraph::getValueRange(foundRange, inSignDomain, inKeyRange);
}

// QCPGraph::getOptimizedLineData, step for step, with whole blocks inside one
// pixel column taken at once: the same lines come out. Where the block spans
// cannot be trusted (data changed past AddPoint, a logarithmic key axis,
// sampling off), QCPGraph does the work.
void BoundedGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                        const QCPGraphDataContainer::const_iterator& begin,
                                        const QCPGraphDataContainer::const_iterator& end) const
{
    QCPAxis* keyAxis = mKeyAxis.data();
    const int dataCount = int(end - begin);
    // The block walk needs a span for every complete block; any mismatch in count falls back.
    if (!lineData || !keyAxis || !mValueAxis || begin == end || !mAdaptiveSampling ||
        keyAxis->scaleType() != QCPAxis::stLinear || !ValueSpanValid() ||
        blockSpans.size() != mDataContainer->size() / blockPoints) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    const double keyPixelSpan =
        qAbs(keyAxis->coordToPixel(begin->key) - keyAxis->coordToPixel((end - 1)->key));
    // Uses QCPGraph's own threshold: sampling applies only with at least two points per pixel plus
    // two. For example, a run spanning 300 pixels needs 602 points. The first test keeps that
    // figure from overflowing an int.
    if (2 * keyPixelSpan + 2 >= double(std::numeric_limits<int>::max()) ||
        dataCount < 2 * keyPixelSpan + 2) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }

    const QCPGraphData* const first = mDataContainer->constBegin();
    QCPGraphDataContainer::const_iterator it = begin;
    double minValue = it->value;
    double maxValue = it->value;
    QCPGraphDataContainer::const_iterator intervalFirstPoint = it;
    const int reversedFactor = keyAxis->pixelOrientation();
    const int reversedRound = reversedFactor == -1 ? 1 : 0;
    double intervalStartKey =
        keyAxis->pixelToCoord(int(keyAxis->coordToPixel(begin->key) + reversedRound));
    double lastIntervalEndKey = intervalStartKey;
    // keyEpsilon is the key width of one pixel at the column's start. A point belongs to the
    // current column while its key is below the start plus one pixel.
    const double keyEpsilon =
        qAbs(intervalStartKey -
             keyAxis->pixelToCoord(keyAxis->coordToPixel(intervalStartKey) + 1.0 * reversedFactor));
    int intervalDataCount = 1;
    ++it;
    while (it != end) {
        const int index = int(it - first);
        // A block is taken whole only when the walk sits on its first point, the block ends before
        // end, and its last key is still in the current column. Its span then stands in for its
        // points. For example, index 16 selects span 16 / 8 = 2.
        if (index % blockPoints == 0 && end - it >= blockPoints &&
            (it + (blockPoints - 1))->key < intervalStartKey + keyEpsilon) {
            const BlockSpan& span = blockSpans.at(index / blockPoints);
            if (span.low < minValue)
                minValue = span.low;
            if (span.high > maxValue)
                maxValue = span.high;
            intervalDataCount += blockPoints;
            it += blockPoints;
            continue;
        }
        if (it->key < intervalStartKey + keyEpsilon) {
            if (it->value < minValue)
                minValue = it->value;
            else if (it->value > maxValue)
                maxValue = it->value;
            ++intervalDataCount;
        } else {
            // A column with two or more points becomes up to four points: an entry at the first
            // point's value if a gap precedes it, the column's lowest, its highest, and an exit at
            // the last value if the next point lies more than two pixels on. A single point is
            // kept as it is.
            if (intervalDataCount >= 2) {
                if (lastIntervalEndKey < intervalStartKey - keyEpsilon)
                    lineData->append(QCPGraphData(intervalStartKey + keyEpsilon * 0.2,
                                                  intervalFirstPoint->value));
                lineData->append(QCPGraphData(intervalStartKey + keyEpsilon * 0.25, minValue));
                lineData->append(QCPGraphData(intervalStartKey + keyEpsilon * 0.75, maxValue));
                if (it->key > intervalStartKey + keyEpsilon * 2)
                    lineData->append(
                        QCPGraphData(intervalStartKey + keyEpsilon * 0.8, (it - 1)->value));
            } else {
                lineData->append(QCPGraphData(intervalFirstPoint->key, intervalFirstPoint->value));
            }
            lastIntervalEndKey = (it - 1)->key;
            minValue = it->value;
            maxValue = it->value;
            intervalFirstPoint = it;
            intervalStartKey =
                keyAxis->pixelToCoord(int(keyAxis->coordToPixel(it->key) + reversedRound));
            intervalDataCount = 1;
        }
        ++it;
    }
    // The last column closes the same way, without an exit point, since nothing follows.
    if (intervalDataCount >= 2) {
        if (lastIntervalEndKey < intervalStartKey - keyEpsilon)
            lineData->append(
                QCPGraphData(intervalStartKey + keyEpsilon * 0.2, intervalFirstPoint->value));
        lineData->append(QCPGraphData(intervalStartKey + keyEpsilon * 0.25, minValue));
        lineData->append(QCPGraphData(intervalStartKey + keyEpsilon * 0.75, maxValue));
    } else {
        lineData->append(QCPGraphData(intervalFirstPoint->key, intervalFirstPoint->value));
    }
}

void BoundedGraph::drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const
{
    // Other line styles, and a vertical key axis, are drawn as sampled; lines is const, so the
    // reordering works on a copy.
    if (mLineStyle != lsLine || !mKeyAxis || mKeyAxis->orientation() != Qt::Horizontal) {
        QCPGraph::drawLinePlot(painter, lines);
        return;
    }
    QVector<QPointF> ordered = lines;
    ContinueThroughColumns(ordered);
    QCPGraph::drawLinePlot(painter, ordered);
}

bool BoundedGraph::IsPlainLine() const
{
    return mLineStyle == lsLine && mScatterStyle.isNone() && mBrush.style() == Qt::NoBrush &&
           selection().isEmpty();
}

void BoundedGraph::DrawAll(QCPPainter* painter)
{
    // drawFrom is set aside for the call, so draw takes the full path, then restored, so later
    // layer redraws still draw only the tail. save() and restore() keep the clip and the
    // antialiasing out of the caller's painter state.
    const int from = drawFrom;
    drawFrom = -1;
    painter->save();
    painter->setClipRect(DrawingArea());
    applyDefaultAntialiasingHint(painter);
    draw(painter);
    painter->restore();
    drawFrom = from;
}

void BoundedGraph::draw(QCPPainter* painter)
{
    // A fill, markers or a selection would not match the earlier picture, so they get the full
    // draw.
    if (drawFrom < 0 || !IsPlainLine()) {
        QCPGraph::draw(painter);
        return;
    }
    // A line needs two points; the first is the last one drawn before.
    if (!mKeyAxis || !mValueAxis || mKeyAxis->range().size() <= 0 || dataCount() - drawFrom < 2)
        return;
    QVector<QPointF> lines;
    // With 500 points and drawFrom 498, the lines run from point 498 to point 499 with the pen
    // alone, over what the picture already holds.
    getLines(&lines, QCPDataRange(drawFrom, dataCount()));
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    drawLinePlot(painter, lines);
}
