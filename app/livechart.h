#pragma once

#include <qcustomplot.h>

class HistoryPicture;

// The widget of both charts: a QCustomPlot whose picture is opaque.
// QCustomPlot draws into a transparent buffer; on every paint the parents'
// background is painted under it, the chart's own background is filled over
// that, and the buffer is blended on top: three passes over each pixel. Here
// the buffer is cleared to the chart's background instead, so a paint is a
// single copy of the same picture. (A background pixmap is not drawn; these
// charts have none.) The live redraws (Redraw) skip the buffer altogether
// and draw onto the window. Its graphs' lines are drawn over a picture of
// what they showed before, where that still fits (HistoryPicture), and its
// axis labels from pictures (DrawAxisLabelFromPicture).
class LiveChart : public QCustomPlot
{
    Q_OBJECT
public:
    explicit LiveChart(QWidget* parent = nullptr);

    // Redraws the chart with the window's next paint, straight onto the
    // window. A live chart is redrawn about 16 times a second, and drawing
    // into the buffer first means clearing it and copying it to the window
    // each time: as much work as drawing a short run's lines. QCustomPlot's
    // own replot (a drag, a zoom, a new size) still draws into the buffer,
    // which the paints after it copy until the next Redraw. Emits
    // beforeReplot and afterReplot as a replot does.
    void Redraw();

    // Gives the legend entries of the plottables added so far a size that
    // is measured once per name and font, not on every redraw: the legend's
    // layout asks each entry for it each time, and measuring the text costs
    // about a tenth of a live redraw.
    void KeepLegendSizes();

    // Redraws that drew only the newest points over an earlier picture.
    int HistoryReuses() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class OpaqueBuffer;
    OpaqueBuffer* buffer;
    HistoryPicture* history;
};
