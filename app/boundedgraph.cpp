#include "boundedgraph.h"

#include <cmath>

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

BoundedGraph::BoundedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, ChartLimits limits)
    : QCPGraph(keyAxis, valueAxis), limits(limits), spanData(mDataContainer.data())
{
}

void BoundedGraph::AddPoint(double key, double value)
{
    const bool spanValid = ValueSpanValid();
    mDataContainer->add(QCPGraphData(key, value));
    if (spanValid) {
        if (!std::isnan(value)) {
            if (haveValues) {
                valueSpan.expand(value);
            } else {
                valueSpan = QCPRange(value, value);
                haveValues = true;
            }
        }
        spanSize = mDataContainer->size();
    }
    ThinIfFull();
}

void BoundedGraph::ClearPoints()
{
    mDataContainer->clear();
    haveValues = false;
    valueSpan = QCPRange();
    spanData = mDataContainer.data();
    spanSize = 0;
}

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
    if (spanValid)
        spanSize = mDataContainer->size();
}

bool BoundedGraph::ValueSpanValid() const
{
    return spanData == mDataContainer.data() && spanSize == mDataContainer->size();
}

QCPRange BoundedGraph::getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                                     const QCPRange& inKeyRange) const
{
    if (inSignDomain == QCP::sdBoth && inKeyRange == QCPRange() && ValueSpanValid()) {
        foundRange = haveValues;
        return haveValues ? valueSpan : QCPRange();
    }
    return QCPGraph::getValueRange(foundRange, inSignDomain, inKeyRange);
}
