#include "axislabelpicture.h"
#include "boundedgraph.h"
#include "livechart.h"
#include "testregistry.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {
// A chart built as the position chart is: three lines, the third on the
// right axis, fed a run of points 10 ms apart. The motor moves slowly, so
// that a line's height in each pixel column hardly depends on where the
// columns begin.
struct Run
{
    static constexpr double periodSeconds = 600;

    std::unique_ptr<LiveChart> chart = std::make_unique<LiveChart>();
    BoundedGraph* graphs[3] = {};
    double seconds = 0;

    explicit Run(double minutes)
    {
        chart->resize(600, 300);
        chart->yAxis2->setVisible(true);
        const QPen pens[] = {QPen(Qt::blue), QPen(Qt::red), QPen(Qt::darkGreen)};
        for (int i = 0; i < 3; ++i) {
            graphs[i] = new BoundedGraph(chart->xAxis, i == 2 ? chart->yAxis2 : chart->yAxis,
                                         ChartLimits{30000, 30000});
            graphs[i]->setPen(pens[i]);
        }
        // A time axis that holds still while the run goes on; the rows that
        // move it say so.
        chart->xAxis->setRange(0, minutes * 60 + 60);
        Feed(int(minutes * 6000));
        chart->show();
        chart->replot();
    }

    // held: a position the motor stays at instead of its sine.
    void Feed(int reports, double held = std::nan(""))
    {
        for (int i = 0; i < reports; ++i) {
            seconds += 0.01;
            const double phase = seconds * 2 * M_PI / periodSeconds;
            const double position = std::isnan(held) ? 1000 * std::sin(phase) : held;
            graphs[0]->AddPoint(seconds, std::round(position / 250) * 250);
            graphs[1]->AddPoint(seconds, position);
            graphs[2]->AddPoint(seconds, 700 * std::cos(phase));
            for (BoundedGraph* graph : graphs)
                graph->rescaleValueAxis(true);
        }
    }

    // As the window's live redraws do: onto the window, with its paint.
    void Redraw()
    {
        // Painted once on screen (at once when it is); offscreen a window
        // may never count as exposed, and the redraw below paints anyway.
        const bool exposed = QTest::qWaitForWindowExposed(chart.get());
        Q_UNUSED(exposed)
        chart->Redraw();
        chart->repaint();
    }

    // Reports as they come for a second, with a redraw every 60 ms.
    void GoOn(int redraws = 16)
    {
        for (int i = 0; i < redraws; ++i) {
            Feed(6);
            Redraw();
        }
    }

    QImage Shown() { return chart->grab().toImage(); }
};

using Change = std::function<void(Run&)>;
using LabelChange = std::function<void(QCustomPlot&)>;

// Pixels that differ by more than an antialiased edge moved by half a
// pixel can make them differ.
int Unlike(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int unlike = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = qMax(qAbs(qRed(p) - qRed(q)),
                                  qMax(qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))));
            if (most > 128)
                ++unlike;
        }
    }
    return unlike;
}
} // namespace
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(LabelChange)

// A long run's chart, redrawn over the picture of what it showed before,
// against the same chart drawn from nothing.
class HistoryPictureTest : public QObject
{
    Q_OBJECT

private slots:
    // Each change, made after a second of redraws that drew the newest
    // points over the picture; reused: whether the next redraw still does.
    // The chart then shows what the same chart drawn from nothing shows;
    // after a change of the axes too small for a new picture, the old
    // points stay where the picture has them.
    void sameAsDrawnAnew_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("reused");
        QTest::addColumn<Change>("drawnAnewWith"); // what the chart drawn from nothing gets
        const Change nothing = [](Run&) {};
        const auto row = [](const char* name, bool reused, const Change& change) {
            QTest::newRow(name) << change << reused << change;
        };
        row("time goes on", true, nothing);
        row("the newest points jump", true, [](Run& run) { run.Feed(3, -900); });
        row("value range grows", false, [](Run& run) { run.Feed(3, 5000); });
        row("a graph moves to the other axis", false,
            [](Run& run) { run.graphs[0]->setValueAxis(run.chart->yAxis2); });
        QTest::newRow("time axis grows by a tenth of a pixel") << Change([](Run& run) {
            run.chart->xAxis->setRangeUpper(run.chart->xAxis->range().upper * 1.0002);
        }) << true << nothing;
        row("time axis grows by a pixel", false, [](Run& run) {
            run.chart->xAxis->setRangeUpper(run.chart->xAxis->range().upper * 1.002);
        });
        row("time axis dragged", false,
            [](Run& run) { run.chart->xAxis->moveRange(-run.chart->xAxis->range().size() / 10); });
        // To more points than before: that the count grows is not enough.
        row("cleared and fed again", false, [](Run& run) {
            const int before = run.graphs[0]->dataCount();
            for (BoundedGraph* graph : run.graphs)
                graph->ClearPoints();
            run.Feed(qMin(before + 60, 60000));
        });
        row("thinned", false, [](Run& run) { run.Feed(60000 - run.graphs[0]->dataCount() + 1); });
        row("another pen", false, [](Run& run) { run.graphs[1]->setPen(QPen(Qt::magenta)); });
        row("part of a graph selected", false, [](Run& run) {
            run.graphs[1]->setSelection(QCPDataSelection(QCPDataRange(0, 40000)));
        });
        row("a graph hidden", false, [](Run& run) { run.graphs[2]->setVisible(false); });
        row("resized", false, [](Run& run) { run.chart->resize(500, 280); });
    }

    void sameAsDrawnAnew()
    {
        QFETCH(Change, change);
        QFETCH(bool, reused);
        QFETCH(Change, drawnAnewWith);
        Run run(40);
        run.GoOn();
        QVERIFY2(run.chart->HistoryReuses() > 8, "a long run's picture is reused");

        change(run);
        const int reuses = run.chart->HistoryReuses();
        run.Feed(6);
        run.Redraw();
        QCOMPARE(run.chart->HistoryReuses() > reuses, reused);

        // The same points, ranges and changes, drawn once.
        Run anew(40);
        anew.Feed(16 * 6);
        drawnAnewWith(anew);
        anew.Feed(6);
        anew.chart->replot();
        QCOMPARE(anew.chart->HistoryReuses(), 0);

        const int unlike = Unlike(run.Shown(), anew.Shown());
        QVERIFY2(unlike <= 12, qPrintable(QString("%1 pixels unlike").arg(unlike)));
    }

    // A live redraw draws onto the window, QCustomPlot's own replot (a drag,
    // a zoom, a new size) into its buffer: whichever came last, the window
    // shows the chart as it is, the same as the other way would (up to the
    // rounding of antialiased edges on another pixel format).
    void windowAndBufferAlike()
    {
        Run run(1);
        Run anew(1);
        const auto drawBoth = [&](const Change& change) {
            change(run);
            run.Redraw();
            change(anew);
            anew.chart->replot();
        };
        drawBoth([](Run& r) { r.Feed(600); });
        QCOMPARE(Unlike(run.Shown(), anew.Shown()), 0);

        for (Run* r : {&run, &anew}) {
            r->chart->xAxis->moveRange(-5);
            r->chart->replot();
        }
        QCOMPARE(Unlike(run.Shown(), anew.Shown()), 0);

        drawBoth([](Run& r) {
            r.Feed(600, 300);
            r.chart->xAxis->moveRange(5);
        });
        QCOMPARE(Unlike(run.Shown(), anew.Shown()), 0);
    }

    // A picture for a file is drawn from the points alone, at its own size.
    void filePictureDrawnAnew()
    {
        Run run(40);
        run.GoOn();
        QVERIFY(run.chart->HistoryReuses() > 0);
        Run anew(40);
        anew.Feed(16 * 6);
        anew.chart->replot();
        for (const QSize& size : {QSize(600, 300), QSize(900, 400)}) {
            QCOMPARE(run.chart->toPixmap(size.width(), size.height()).toImage(),
                     anew.chart->toPixmap(size.width(), size.height()).toImage());
        }
    }
};

// Axis labels drawn from pictures: where and how QCustomPlot draws them.
class AxisLabelPictureTest : public QObject
{
    Q_OBJECT

    // A chart with a label on each of its four axes; labels: drawn from
    // pictures.
    static std::unique_ptr<QCustomPlot> Chart(bool labelPictures)
    {
        auto chart = std::make_unique<QCustomPlot>();
        chart->resize(500, 320);
        chart->xAxis->setLabel("time / mm:ss");
        chart->yAxis->setLabel("Position / steps");
        chart->xAxis2->setLabel("top");
        chart->yAxis2->setLabel("Speed / steps/s");
        chart->xAxis2->setVisible(true);
        chart->yAxis2->setVisible(true);
        chart->yAxis->setRange(-12345, 12345);
        chart->show(); // its size reaches the layout
        if (labelPictures) {
            for (QCPAxis* axis : chart->axisRect()->axes())
                DrawAxisLabelFromPicture(axis);
        }
        return chart;
    }

private slots:
    // Every axis of a live chart.
    void liveChartsDrawLabelsFromPictures()
    {
        LiveChart chart;
        for (QCPAxis* axis : chart.axisRect()->axes())
            QVERIFY(DrawsAxisLabelFromPicture(axis));
    }

    void asQCustomPlotDrawsThem_data()
    {
        QTest::addColumn<LabelChange>("change");
        QTest::newRow("as set") << LabelChange([](QCustomPlot&) {});
        QTest::newRow("another text") << LabelChange(
            [](QCustomPlot& chart) { chart.yAxis->setLabel("Required speed / steps/s"); });
        QTest::newRow("another font") << LabelChange([](QCustomPlot& chart) {
            QFont font = chart.xAxis->labelFont();
            font.setPointSize(font.pointSize() + 4);
            chart.xAxis->setLabelFont(font);
            chart.yAxis2->setLabelFont(font);
        });
        QTest::newRow("another colour")
            << LabelChange([](QCustomPlot& chart) { chart.yAxis->setLabelColor(Qt::blue); });
        QTest::newRow("wider tick labels")
            << LabelChange([](QCustomPlot& chart) { chart.yAxis->setRange(-1234567, 1234567); });
        QTest::newRow("resized") << LabelChange([](QCustomPlot& chart) { chart.resize(420, 260); });
        QTest::newRow("offset and padding") << LabelChange([](QCustomPlot& chart) {
            chart.yAxis2->setOffset(7);
            chart.xAxis->setLabelPadding(9);
        });
    }

    // The same pixels as QCustomPlot's own text drawing, after a change
    // that a picture taken before must follow; a click on a label reaches
    // the same axis part.
    void asQCustomPlotDrawsThem()
    {
        QFETCH(LabelChange, change);
        auto pictures = Chart(true);
        auto text = Chart(false);
        pictures->replot();
        for (QCustomPlot* chart : {pictures.get(), text.get()}) {
            change(*chart);
            chart->replot();
        }
        const QImage drawn = pictures->grab().toImage();
        QCOMPARE(Unlike(drawn, text->grab().toImage()), 0);

        for (QCPAxis* axis : pictures->axisRect()->axes()) {
            QCPAxis* same = text->axisRect()->axes().at(pictures->axisRect()->axes().indexOf(axis));
            for (int y = 0; y < drawn.height(); y += 2) {
                for (int x = 0; x < drawn.width(); x += 2) {
                    QVERIFY2(axis->getPartAt(QPointF(x, y)) == same->getPartAt(QPointF(x, y)),
                             qPrintable(QString("%1,%2").arg(x).arg(y)));
                }
            }
        }
    }
};

ZORVEK_REGISTER_TEST(HistoryPictureTest)
ZORVEK_REGISTER_TEST(AxisLabelPictureTest)
#include "tst_chartpictures.moc"
