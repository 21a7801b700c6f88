#pragma once

#include <qcustomplot.h>

#include <QImage>
#include <QVector>

#include <functional>

class BoundedGraph;

// A picture of a chart's graphs as one redraw drew them, reused by the next
// redraws while it still fits: each graph then draws only the points added
// since, over it.
//
// In a long run the time axis grows by a report's 10 ms per report, so the
// old points move left by a hundredth of a pixel between redraws while the
// lines through them cost as much to draw as in a short run. The picture is
// kept while every point it holds is less than maxDriftPixels from where the
// axes put it now, and while the graphs' points, pens, axes and area are the
// ones it was drawn with; then the next redraw draws everything and takes a
// new picture. It is taken only when the axes moved little enough since the
// redraw before for it to be used again. The axes, grid and legend are drawn
// anew on every redraw; so is everything drawn for a file or a printer.
//
// Lives on the graphs' layer, before them, and covers the BoundedGraphs
// whose lines are plain (BoundedGraph::IsPlainLine), all or none.
class HistoryPicture : public QCPLayerable
{
    Q_OBJECT
public:
    static constexpr double maxDriftPixels = 0.5;

    // isLive: whether a paint device shows plot on screen (its window or its
    // own buffer); only redraws onto one use the picture.
    using IsLive = std::function<bool(const QPaintDevice*)>;
    HistoryPicture(QCustomPlot* plot, IsLive isLive);

    // Redraws that used a picture taken by an earlier one.
    int Reuses() const { return reuses; }

protected:
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    void draw(QCPPainter* painter) override;

private:
    // A graph as the picture holds it, or as the last redraw showed it.
    struct Shown
    {
        BoundedGraph* graph;
        int revision;
        int points;
        QCPAxis* keyAxis;
        QCPAxis* valueAxis;
        QCPRange keyRange;
        QCPRange valueRange;
        QPen pen;
    };

    QVector<BoundedGraph*> Graphs() const;
    QVector<Shown> ShownNow(const QVector<BoundedGraph*>& graphs) const;
    // How far, in pixels, the points of what the picture or a redraw showed
    // are from where the axes put them now; infinite when anything but
    // their place changed.
    static double Drift(const QVector<Shown>& then, const QVector<Shown>& now);
    void Take(QCPPainter* painter, const QVector<BoundedGraph*>& graphs, const QRect& area);

    IsLive isLive;
    QImage picture;
    QRect pictureArea; // empty: no picture
    QVector<Shown> inPicture;
    QRect lastArea;
    QVector<Shown> lastRedraw;
    int reuses = 0;
};
