#include "boundedgraph.h"
#include "chartrefresh.h"
#include "columnorder.h"
#include "exportanswer.h"
#include "framepacer.h"
#include "livereadout.h"
#include "recordedits.h"
#include "statustestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cmath>

// Redraw pacing, clearing, export and the time axis of the two charts in
// a shown window.
class LiveChartsTest : public QObject
{
    Q_OBJECT

private:
    // Counts the paint events a widget gets.
    struct PaintCount : QObject
    {
        explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return QObject::eventFilter(watched, event);
        }
        int count = 0;
    };

    std::unique_ptr<StatusFixture> fixture;
    std::unique_ptr<ExportAnswer> answer;

    Ui::MainWindow* Ui() const { return fixture->Ui(); }
    QStringList Log() const { return TestLog::WithoutTimestamps(Ui()->pteLog->toPlainText()); }

    // The report the module sends, as the last one fed left it.
    RTReport live;

    // Reports of a module in trajectory mode, 10 ms apart, each settled so
    // that the filtered temperature is the report's own.
    void Feed(int reports)
    {
        live.Mode(DriverMode::trajectory);
        for (int i = 0; i < reports; ++i) {
            fixture->time.AdvanceMs(10);
            live.Position(TestedDevice().RTData().CurrentPosition + 7)
                .Speed(700 + i)
                .Temperature(30.0 + i * 0.25)
                .DecodeSettled();
            StatusFixture::EmitRTData();
        }
    }

    QCustomPlot* Chart(const QString& name) const
    {
        return fixture->window->findChild<QCustomPlot*>(name);
    }

    void ShowPageOf(const QString& chart)
    {
        Ui()->tabMainTab->setCurrentWidget(chart == "TempPlot" ? Ui()->tabTempLog
                                                               : Ui()->tabPositionControl);
        QCoreApplication::processEvents();
    }

    void TriggerMenuEntry(QCustomPlot* chart, const QString& text)
    {
        emit chart->customContextMenuRequested(QPoint(10, 10));
        auto* menu = chart->findChild<QMenu*>();
        QVERIFY(menu);
        QAction* entry = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                entry = action;
        }
        QVERIFY2(entry, qPrintable(text));
        entry->trigger();
        menu->close();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<StatusFixture>();
        live = RTReport();
        answer = std::make_unique<ExportAnswer>();
        fixture->window->show();
    }

    void cleanup()
    {
        ChartRefresh::SetClock(nullptr);
        answer.reset();
        fixture.reset();
    }

    // Points go into a chart whose page is not shown, but it is not redrawn
    // until the page shows, and then once.
    void hiddenChartWaitsUntilShown()
    {
        QCustomPlot* pos = Ui()->PositionPlot;
        ShowPageOf("PositionPlot"); // laid out once
        Ui()->tabMainTab->setCurrentWidget(Ui()->tabDriverSetup);
        QSignalSpy redraws(pos, &QCustomPlot::afterReplot);

        Feed(50);
        // Long past the time a redraw would be due on screen.
        QTest::qWait(3 * ChartRefresh::minIntervalMs);
        QCOMPARE(redraws.count(), 0);
        QCOMPARE(pos->graph(1)->dataCount(), 50);
        QCOMPARE((pos->graph(1)->data()->constEnd() - 1)->key, 0.5);

        Ui()->tabMainTab->setCurrentWidget(Ui()->tabPositionControl);
        QCOMPARE(redraws.count(), 1);
        Ui()->tabMainTab->setCurrentWidget(Ui()->tabDriverSetup);
        Ui()->tabMainTab->setCurrentWidget(Ui()->tabPositionControl);
        QCOMPARE(redraws.count(), 1); // nothing new to show
    }

    void longRunKeepsPace_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::newRow("fresh chart") << 0;
        QTest::newRow("after 5 minutes") << 5;
        QTest::newRow("after 20 minutes") << 20;
    }

    // However long the run, the position chart on screen takes each report
    // into its picture soon enough for the window's paint (held up to one
    // frame) to show it within 100 ms, at no more than about 30 redraws a
    // second. Stepped on a simulated clock, millisecond by millisecond, with
    // the chart's timer fired when it is due.
    void longRunKeepsPace()
    {
        QFETCH(int, minutes);
        SimulatedChartTime& time = fixture->time;
        ChartRefresh::SetClock([&time] { return time.NowMs(); });
        QCustomPlot* pos = Ui()->PositionPlot;
        ShowPageOf("PositionPlot");
        Feed(minutes * 60 * 100);
        auto* refresh = pos->findChild<ChartRefresh*>();
        QVERIFY(refresh);
        QVector<qint64> redrawsAt;
        QObject probe;
        connect(pos, &QCustomPlot::afterReplot, &probe, [&] { redrawsAt << time.NowMs(); });

        constexpr int runMs = 3000;
        QVector<qint64> reportsAt;
        // Past the last report by the longest wait, so that it can show.
        for (int step = 1; step <= runMs + 100; ++step) {
            time.AdvanceMs(1);
            if (step % 10 == 0 && step <= runMs) {
                live.Position(TestedDevice().RTData().CurrentPosition + 3).Decode();
                StatusFixture::EmitRTData();
                reportsAt << time.NowMs();
            }
            const qint64 due = refresh->DueAtMs();
            if (due >= 0 && due <= time.NowMs())
                refresh->RedrawIfDue();
        }

        const qint64 allowedMs = ChartRefresh::maxDelayMs - FramePacer::minIntervalMs;
        for (const qint64 arrived : reportsAt) {
            const auto shown = std::lower_bound(redrawsAt.begin(), redrawsAt.end(), arrived);
            QVERIFY2(shown != redrawsAt.end() && *shown - arrived <= allowedMs,
                     qPrintable(QString("report at %1 ms").arg(arrived)));
        }
        // At the pace of the frames, never two in one: no more than about
        // 30 redraws in any second.
        QVERIFY(redrawsAt.size() <= runMs / ChartRefresh::minIntervalMs + 2);
        for (int i = 1; i < redrawsAt.size(); ++i)
            QVERIFY(redrawsAt[i] - redrawsAt[i - 1] >= ChartRefresh::minIntervalMs / 2);
    }

    // The live position and speed on screen follow the reports at the
    // charts' pace: the reports of one receive tick set each box once, to
    // the newest value, when due; a box not on screen takes the newest value
    // as its page shows, before it is painted.
    void liveReadoutsAtChartPace()
    {
        QSpinBox* position = Ui()->sbCurPos;
        QSpinBox* speed = Ui()->sbCurSpeed;
        ShowPageOf("PositionPlot");
        QSignalSpy positionSets(position, qOverload<int>(&QSpinBox::valueChanged));
        QSignalSpy speedSets(speed, qOverload<int>(&QSpinBox::valueChanged));

        Feed(30);
        QCOMPARE(positionSets.count(), 0);
        QTRY_COMPARE(position->value(), TestedDevice().RTData().CurrentPosition);
        QCOMPARE(speed->value(), TestedDevice().RTData().CurrentSpeed);
        QCOMPARE(positionSets.count(), 1);
        QCOMPARE(speedSets.count(), 1);
        // Unchanged values are not set again.
        StatusFixture::EmitRTData(5);
        QTest::qWait(3 * LiveReadout::minIntervalMs);
        QCOMPARE(positionSets.count(), 1);

        Ui()->tabMainTab->setCurrentWidget(Ui()->tabDriverSetup);
        Feed(30);
        QTest::qWait(3 * LiveReadout::minIntervalMs);
        QCOMPARE(positionSets.count(), 1);
        Ui()->tabMainTab->setCurrentWidget(Ui()->tabPositionControl);
        QCOMPARE(position->value(), TestedDevice().RTData().CurrentPosition);
        QCOMPARE(speed->value(), TestedDevice().RTData().CurrentSpeed);
        QCOMPARE(positionSets.count(), 2);
    }

    // A live value repaints its own box, never the group box around it,
    // whose frame and title would otherwise be drawn again with each value.
    void liveReadoutRepaintsOnlyItsBox()
    {
        ShowPageOf("PositionPlot");
        // The page's first paints, however late a loaded machine makes them:
        // counting starts after a quiet spell.
        PaintCount group(Ui()->gbPositionControl);
        for (int spell = 0; spell < 20; ++spell) {
            group.count = 0;
            QTest::qWait(3 * FramePacer::minIntervalMs);
            if (group.count == 0)
                break;
        }
        QCOMPARE(group.count, 0);
        QWidget* text = Ui()->sbCurPos->findChild<QLineEdit*>();
        QVERIFY(text);
        PaintCount box(text);

        Feed(30);
        QTRY_COMPARE(Ui()->sbCurPos->value(), TestedDevice().RTData().CurrentPosition);
        QTRY_VERIFY(box.count > 0);
        QCOMPARE(group.count, 0);
    }

    // The legend entry of the required graph is measured again when its
    // name changes with the module's mode.
    void legendEntryFollowsName()
    {
        QCustomPlot* pos = Ui()->PositionPlot;
        ShowPageOf("PositionPlot");
        Feed(10);
        pos->replot();
        QCPAbstractLegendItem* entry = pos->legend->itemWithPlottable(pos->graph(0));
        QVERIFY(entry);
        const QFontMetrics metrics(entry->font());
        const int positionWidth = entry->outerRect().width();
        QVERIFY(positionWidth > metrics.horizontalAdvance("Required position"));

        live.Mode(DriverMode::autoRun).Decode();
        StatusFixture::EmitRTData();
        pos->replot();
        QCOMPARE(pos->graph(0)->name(), QString("Required speed"));
        const int speedWidth = pos->legend->itemWithPlottable(pos->graph(0))->outerRect().width();
        QVERIFY(speedWidth < positionWidth);
        QVERIFY(speedWidth > metrics.horizontalAdvance("Required speed"));
    }

    void clearRedrawsAtOnce_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("button");
        QTest::newRow("temperature") << "TempPlot"
                                     << "btnClearTempLog";
        QTest::newRow("position") << "PositionPlot"
                                  << "btnClearPosGraph";
    }

    void clearRedrawsAtOnce()
    {
        QFETCH(QString, chart);
        QFETCH(QString, button);
        QCustomPlot* plot = Chart(chart);
        ShowPageOf(chart);
        Feed(40);
        QSignalSpy redraws(plot, &QCustomPlot::afterReplot);
        fixture->window->findChild<QPushButton*>(button)->click();
        QCOMPARE(redraws.count(), 1);
        QCOMPARE(plot->graph(0)->dataCount(), 0);
    }

    void exportData_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("reports");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastRow");
        QTest::newRow("position") << "PositionPlot" << 30
                                  << "time / s,Required position / steps,"
                                     "Actual position / steps,Speed / steps/s"
                                  << 30 << "0.300,4800,210,729";
        QTest::newRow("temperature")
            << "TempPlot" << 60
            << QString::fromUtf8("time / s,Temperature / °C,Current / A,Voltage / V") << 3
            << "0.600,44.75,0,0";
    }

    // "Export data...": a header naming each graph and its unit, then a row
    // per time with every point the chart holds.
    void exportData()
    {
        QFETCH(QString, chart);
        QFETCH(int, reports);
        QFETCH(QString, header);
        QFETCH(int, rows);
        QFETCH(QString, lastRow);
        QFile::remove("data.csv");
        RecordEdits::Trajectory([&](TrajectoryData& t) { t.TargetPosition = 4800; });
        ShowPageOf(chart);
        Feed(reports);

        answer->fileName = "data.csv";
        TriggerMenuEntry(Chart(chart), "Export data...");
        QCOMPARE(answer->askedFilter, QString("CSV files (*.csv)"));
        const QStringList lines = StatusFixture::FileLines("data.csv");
        QCOMPARE(lines.value(0), header);
        QCOMPARE(lines.size(), 1 + rows);
        QCOMPARE(lines.last(), lastRow);
        QCOMPARE(Log().last(), QString("Chart data exported to data.csv: %1 rows").arg(rows));
    }

    void exportMixedRun_data()
    {
        QTest::addColumn<QList<int>>("modes"); // 15 reports in each
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<QString>("lastRow");
        const QString position = "Required position / steps";
        const QString speed = "Required speed / steps/s";
        const QString rest = ",Actual position / steps,Speed / steps/s";
        QTest::newRow("speed only")
            << QList<int>{6} << "time / s," + speed + rest << "0.010,-250,7,700"
            << "0.150,-250,105,714";
        QTest::newRow("position, then speed")
            << QList<int>{4, 6} << "time / s," + position + "," + speed + rest
            << "0.010,4800,,7,700"
            << "0.300,,-250,210,714";
        QTest::newRow("speed, position, speed")
            << QList<int>{6, 5, 6} << "time / s," + speed + "," + position + rest
            << "0.010,-250,,7,700"
            << "0.450,-250,,315,714";
    }

    // The first position graph holds target positions or requested speeds
    // by the module's mode: the export names each point by what it is, in a
    // column of its own, and the points of one report share a row even when
    // the clock moves on between the graphs.
    void exportMixedRun()
    {
        QFETCH(QList<int>, modes);
        QFETCH(QString, header);
        QFETCH(QString, firstRow);
        QFETCH(QString, lastRow);
        QFile::remove("mixed.csv");
        RecordEdits::Trajectory([&](TrajectoryData& t) {
            t.TargetPosition = 4800;
            t.RequestedSpeed = -250;
        });
        // Each reading of the clock takes a little time.
        class CreepingTime : public SimulatedChartTime
        {
        public:
            qint64 ElapsedMs(const QElapsedTimer& clock) override
            {
                const qint64 ms = SimulatedChartTime::ElapsedMs(clock);
                AdvanceMs(1);
                return ms;
            }
        } creeping;
        SetChartTimeSource(&creeping);
        ShowPageOf("PositionPlot");
        Ui()->btnClearPosGraph->click();
        int reports = 0;
        for (const int mode : modes) {
            for (int i = 0; i < 15; ++i, ++reports) {
                creeping.SetNowMs((reports + 1) * 10);
                RTReport().Mode(mode).Position(7 * (reports + 1)).Speed(700 + i).Decode();
                StatusFixture::EmitRTData();
            }
        }
        SetChartTimeSource(&fixture->time);

        answer->fileName = "mixed.csv";
        TriggerMenuEntry(Ui()->PositionPlot, "Export data...");
        const QStringList lines = StatusFixture::FileLines("mixed.csv");
        QCOMPARE(lines.value(0), header);
        QCOMPARE(lines.size(), 1 + reports);
        QCOMPARE(lines.value(1), firstRow);
        QCOMPARE(lines.last(), lastRow);
        // Each row has a value in every column but the required column of
        // the other kind.
        const int columns = header.count(',') + 1;
        for (const QString& line : lines.mid(1))
            QCOMPARE(line.split(',').count(QString()), columns - 4);
    }

    void exportImage_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PNG") << "chart.png" << QByteArray("\x89PNG");
        QTest::newRow("PDF") << "chart.pdf" << QByteArray("%PDF");
        QTest::newRow("other suffix") << "chart.jpg" << QByteArray();
    }

    // "Save image...": the chart's picture at its size, as PNG or PDF.
    void exportImage()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, start);
        QFile::remove(fileName);
        QCustomPlot* pos = Ui()->PositionPlot;
        ShowPageOf("PositionPlot");
        Feed(20);

        answer->fileName = fileName;
        TriggerMenuEntry(pos, "Save image...");
        QFile file(fileName);
        if (start.isEmpty()) {
            QVERIFY(!file.exists());
            QCOMPARE(Log().last(), "Chart image not saved to " + fileName +
                                       ": the name must end in .png or .pdf");
            return;
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(start.size()), start);
        QCOMPARE(Log().last(), "Chart image saved to " + fileName);
        if (fileName.endsWith(".png")) {
            const QImage picture(fileName);
            QCOMPARE(picture.size(), pos->size());
            // Not a blank picture: the red and green graph lines are in it.
            bool red = false;
            bool green = false;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    red = red || c == QColor(Qt::red);
                    green = green || c == QColor(0, 128, 0);
                }
            }
            QVERIFY(red && green);
        }
    }

    void timeAxis_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("tick");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("axisLabel");
        QTest::newRow("minutes") << 60.0 << 90.0 << 75.0 << "01:15"
                                 << "time / mm:ss";
        QTest::newRow("across the hour") << 3590.0 << 3700.0 << 3600.0 << "1:00:00"
                                         << "time / h:mm:ss";
        QTest::newRow("past a day") << 90000.0 << 90120.0 << 90060.0 << "25:01:00"
                                    << "time / h:mm:ss";
    }

    // Past an hour the time axis reads h:mm:ss, not "61:15".
    void timeAxis()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, tick);
        QFETCH(QString, label);
        QFETCH(QString, axisLabel);
        for (QCustomPlot* plot : {Ui()->TempPlot, Ui()->PositionPlot}) {
            plot->xAxis->setRange(lower, upper);
            plot->replot();
            const int at = plot->xAxis->tickVector().indexOf(tick);
            QVERIFY2(at >= 0, "no tick there");
            QCOMPARE(plot->xAxis->tickVectorLabels().at(at), label);
            QCOMPARE(plot->xAxis->label(), axisLabel);
        }
    }
};

// The frames on which charts are redrawn and live values shown.
class ChartFramesTest : public QObject
{
    Q_OBJECT

private slots:
    void nextFrame_data()
    {
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<qint64>("lastMs");
        QTest::addColumn<qint64>("frameMs");
        const qint64 frame = ChartRefresh::minIntervalMs;
        QTest::newRow("never drawn: the next frame") << frame + 10 << qint64(-1) << 2 * frame;
        QTest::newRow("never drawn, on a frame") << 2 * frame << qint64(-1) << 2 * frame;
        QTest::newRow("drawn on a frame: the one after") << 2 * frame + 5 << 2 * frame << 3 * frame;
        QTest::newRow("drawn on the frame now: not twice") << 2 * frame << 2 * frame << 3 * frame;
        QTest::newRow("drawn late: the frame after, half a frame on")
            << 2 * frame + 20 << 2 * frame + 15 << 3 * frame;
        QTest::newRow("drawn very late: a frame skipped")
            << 2 * frame + 45 << 2 * frame + 40 << 4 * frame;
        QTest::newRow("long since drawn: the next frame")
            << 7 * frame + 1 << 2 * frame << 8 * frame;
    }

    void nextFrame()
    {
        QFETCH(qint64, nowMs);
        QFETCH(qint64, lastMs);
        QFETCH(qint64, frameMs);
        QCOMPARE(ChartRefresh::NextFrameMs(nowMs, lastMs), frameMs);
    }
};

// The graph's block sampling against QCPGraph's own: the same line points.
class BlockSamplingTest : public QObject
{
    Q_OBJECT

    class Probe : public BoundedGraph
    {
    public:
        using BoundedGraph::BoundedGraph;

        QVector<QCPGraphData> Lines(bool blocks) const
        {
            QCPGraphDataContainer::const_iterator begin;
            QCPGraphDataContainer::const_iterator end;
            getVisibleDataBounds(begin, end, QCPDataRange(0, dataCount()));
            QVector<QCPGraphData> lines;
            if (blocks)
                getOptimizedLineData(&lines, begin, end);
            else
                QCPGraph::getOptimizedLineData(&lines, begin, end);
            return lines;
        }
    };

    static bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

private slots:
    void sameLines_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("nanEvery");
        QTest::addColumn<bool>("latePoint");
        QTest::addColumn<double>("zoom"); // share of the keys in view, centred
        QTest::newRow("long run, thinned") << 50000 << 640 << 0 << false << 1.0;
        QTest::newRow("few points a pixel") << 2000 << 900 << 0 << false << 1.0;
        QTest::newRow("fewer points than pixels") << 300 << 900 << 0 << false << 1.0;
        QTest::newRow("gaps") << 20000 << 500 << 37 << false << 1.0;
        QTest::newRow("a point out of order") << 20000 << 500 << 0 << true << 1.0;
        QTest::newRow("zoomed in") << 40000 << 700 << 0 << false << 0.3;
        QTest::newRow("narrow") << 40000 << 120 << 0 << false << 1.0;
    }

    void sameLines()
    {
        QFETCH(int, points);
        QFETCH(int, width);
        QFETCH(int, nanEvery);
        QFETCH(bool, latePoint);
        QFETCH(double, zoom);
        QCustomPlot plot;
        plot.resize(width, 300);
        auto* graph = new Probe(plot.xAxis, plot.yAxis, ChartLimits{15000, 15000});
        for (int i = 0; i < points; ++i) {
            double value = std::sin(i * 0.013) * 1000.0 + (i * 7919 % 101);
            if (nanEvery && i % nanEvery == 0)
                value = std::nan("");
            graph->AddPoint(i * 0.01, value);
            if (latePoint && i == points / 2)
                graph->AddPoint(i * 0.005, -5000.0);
        }
        const double first = graph->data()->constBegin()->key;
        const double last = (graph->data()->constEnd() - 1)->key;
        const double margin = (last - first) * (1.0 - zoom) / 2;
        plot.xAxis->setRange(first + margin, last - margin);
        plot.yAxis->rescale();
        plot.replot();

        const QVector<QCPGraphData> blocks = graph->Lines(true);
        const QVector<QCPGraphData> plain = graph->Lines(false);
        QVERIFY(!plain.isEmpty());
        QCOMPARE(blocks.size(), plain.size());
        for (int i = 0; i < plain.size(); ++i) {
            QVERIFY2(Same(blocks[i].key, plain[i].key) && Same(blocks[i].value, plain[i].value),
                     qPrintable(QString("line point %1").arg(i)));
        }
    }
};

// The order of each pixel column's lowest and highest point in a drawn line.
class ColumnOrderTest : public QObject
{
    Q_OBJECT

    using Line = QVector<QPointF>;

private slots:
    void continuesTheLine_data()
    {
        QTest::addColumn<Line>("line");
        QTest::addColumn<Line>("drawn");
        const double nan = std::nan("");
        // y grows downwards: a falling line has growing y.
        QTest::newRow("falling: high point first")
            << Line{{0.5, 10}, {1.25, 14}, {1.75, 12}, {2.25, 16}, {2.75, 14}}
            << Line{{0.5, 10}, {1.25, 12}, {1.75, 14}, {2.25, 14}, {2.75, 16}};
        QTest::newRow("rising: as it came")
            << Line{{0.5, 20}, {1.25, 18}, {1.75, 16}, {2.25, 14}, {2.75, 12}}
            << Line{{0.5, 20}, {1.25, 18}, {1.75, 16}, {2.25, 14}, {2.75, 12}};
        QTest::newRow("one point a column")
            << Line{{0.5, 1}, {1.5, 9}, {2.5, 2}} << Line{{0.5, 1}, {1.5, 9}, {2.5, 2}};
        QTest::newRow("three points in a column: as they came")
            << Line{{0.5, 0}, {1.2, 9}, {1.25, 1}, {1.75, 9}}
            << Line{{0.5, 0}, {1.2, 9}, {1.25, 1}, {1.75, 9}};
        QTest::newRow("pair first in the line: nothing before it")
            << Line{{0.25, 9}, {0.75, 1}, {1.5, 0}} << Line{{0.25, 9}, {0.75, 1}, {1.5, 0}};
        QTest::newRow("after a gap") << Line{{0.5, nan}, {1.25, 9}, {1.75, 1}, {2.5, 0}}
                                     << Line{{0.5, nan}, {1.25, 9}, {1.75, 1}, {2.5, 0}};
    }

    void continuesTheLine()
    {
        QFETCH(Line, line);
        QFETCH(Line, drawn);
        ContinueThroughColumns(line);
        QCOMPARE(line.size(), drawn.size());
        for (int i = 0; i < line.size(); ++i) {
            const bool same = line[i].x() == drawn[i].x() &&
                              (line[i].y() == drawn[i].y() ||
                               (std::isnan(line[i].y()) && std::isnan(drawn[i].y())));
            QVERIFY2(
                same,
                qPrintable(QString("point %1: %2,%3").arg(i).arg(line[i].x()).arg(line[i].y())));
        }
    }

    // On screen: a line that falls is as thin as one that rises, with ten
    // points and ten pixels of height in each pixel column it crosses.
    void fallingLineAsThinAsRising()
    {
        auto inked = [](double slope) {
            QCustomPlot plot;
            plot.resize(300, 300);
            auto* graph = new BoundedGraph(plot.xAxis, plot.yAxis, ChartLimits{15000, 15000});
            graph->setPen(QPen(Qt::blue));
            for (int i = 0; i < 3000; ++i)
                graph->AddPoint(i, slope * (i - 1500));
            plot.xAxis->setVisible(false);
            plot.yAxis->setVisible(false);
            plot.axisRect()->setAutoMargins(QCP::msNone);
            plot.axisRect()->setMargins(QMargins());
            plot.xAxis->setRange(0, 3000);
            plot.yAxis->setRange(-150, 150);
            const QImage picture = plot.toPixmap(300, 300).toImage();
            // Ink: how far each pixel went from white to blue.
            double ink = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    ink += (255 - qRed(picture.pixel(x, y))) / 255.0;
            }
            return ink;
        };
        const double rising = inked(1.0);
        const double falling = inked(-1.0);
        QVERIFY(rising > 0);
        QVERIFY2(falling < rising * 1.1,
                 qPrintable(QString("ink falling %1, rising %2").arg(falling).arg(rising)));
    }
};

ZORVEK_REGISTER_TEST(LiveChartsTest)
ZORVEK_REGISTER_TEST(ChartFramesTest)
ZORVEK_REGISTER_TEST(BlockSamplingTest)
ZORVEK_REGISTER_TEST(ColumnOrderTest)
#include "tst_livecharts.moc"
