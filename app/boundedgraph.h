#pragma once

#include <qcustomplot.h>

#include <QStringList>
#include <QVector>

// How many points one chart graph keeps. The newest recentPoints stay as
// they came; the older part may grow to olderPoints, and when it grows past
// that it is thinned to about half: every group of four older points becomes
// two, the lowest and the highest of the group, in time order. Spikes and the
// value range survive every thinning; the time resolution of old data
// coarsens instead, the oldest most. A graph never holds more than
// recentPoints + olderPoints points.
struct ChartLimits
{
    int recentPoints;
    int olderPoints;
};

// The position chart takes up to 100 points per second: its newest 5 minutes
// stay at full resolution. The temperature chart takes one point per 20
// reports (5 per second): its newest 20 minutes do. Both reach their limits
// within the first hour, so from then on memory and replot cost stay level.
constexpr ChartLimits positionChartLimits{30000, 30000};
constexpr ChartLimits temperatureChartLimits{6000, 6000};

// Thins data (sorted by key) as described above once it holds more than
// recentPoints + olderPoints; returns whether it did.
bool ThinOlderPoints(QVector<QCPGraphData>& data, const ChartLimits& limits);

// A graph whose data stay within ChartLimits. Points are added with AddPoint
// and removed with ClearPoints. It also keeps the value range of its data up
// to date while appending, so that rescaling the axes to the data costs the
// same for any number of points (QCPGraph walks all of them).
//
// Drawing a long run, QCPGraph reduces the points to the lowest and highest
// value of each pixel column, walking every point on every redraw. This
// graph keeps the lowest and highest value of each block of blockPoints
// points as they come, and passes over a whole block that lies within one
// pixel column, so a redraw walks about as many steps as there are pixels:
// the same lines as QCPGraph draws, at a cost that does not grow with the
// length of the run.
class BoundedGraph : public QCPGraph
{
public:
    static constexpr int blockPoints = 8;

    BoundedGraph(QCPAxis* keyAxis, QCPAxis* valueAxis, ChartLimits limits);

    void AddPoint(double key, double value);
    void ClearPoints();
    const ChartLimits& Limits() const { return limits; }

    // For a graph whose points change meaning during a run (one that holds
    // target positions or requested speeds by the module's mode): the column
    // title ("Required speed / steps/s") of the points added from now on.
    void SetPointKind(const QString& title);
    // The kinds of the points held, in the order they first came, each
    // with the keys from which on it holds (ascending). Empty when no kind
    // was ever set.
    struct KindRun
    {
        double fromKey;
        int kind;
    };
    const QStringList& Kinds() const { return kinds; }
    const QVector<KindRun>& KindRuns() const { return kindRuns; }

    // The graph's legend icon, for a legend entry that draws itself.
    void DrawLegendIcon(QCPPainter* painter, const QRectF& rect) const
    {
        drawLegendIcon(painter, rect);
    }

    // For a picture that holds the graph as drawn before (HistoryPicture):
    // from now on, draws only the points from index on; -1 draws them all.
    void DrawFrom(int index) { drawFrom = index; }
    // Draws all points, as the chart's layer does: in DrawingArea, with the
    // graph's antialiasing.
    void DrawAll(QCPPainter* painter);
    QRect DrawingArea() const { return clipRect().translated(0, -1); }
    // Whether the graph is drawn as a plain line: points that were drawn
    // once look the same whenever they are drawn again at the same place.
    // Not so while part of it is selected, or with a fill or markers.
    bool IsPlainLine() const;
    // Changes whenever points are removed, replaced or put before others:
    // adding a point at the end keeps it, so the points below an earlier
    // count stay the same while it does. Data changed past AddPoint show
    // as HasOwnPoints() false.
    int Revision() const { return revision; }
    bool HasOwnPoints() const { return ValueSpanValid(); }

    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    // Draws the sampled line with each column's lowest and highest point in
    // the order that continues the line (ContinueThroughColumns).
    void drawLinePlot(QCPPainter* painter, const QVector<QPointF>& lines) const override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    struct BlockSpan
    {
        double low;
        double high;
    };

    bool ValueSpanValid() const;
    void ThinIfFull();
    // Adds the spans of blocks completed since the last call.
    void SpanNewBlocks();

    ChartLimits limits;
    // Value range of every point added since the last clear; thinning keeps
    // each group's extremes, so it stays the range of the data held.
    QCPRange valueSpan;
    bool haveValues = false;
    // The data the range belongs to: a change made past AddPoint/ClearPoints
    // shows as another container or size, and the range is then computed.
    const QCPGraphDataContainer* spanData = nullptr;
    int spanSize = 0;
    // Value span of each complete block of blockPoints points, counted from
    // the first point; valid together with valueSpan.
    QVector<BlockSpan> blockSpans;
    // Titles seen since the last clear, and where each run of one begins.
    QStringList kinds;
    QVector<KindRun> kindRuns;
    int currentKind = -1;
    int revision = 0;
    int drawFrom = -1;
};
