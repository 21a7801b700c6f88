/*
 * Checks what the window's temperature and position charts are fed, how they are labelled and
 * cleared, and how the bounded graph behind them thins its points. ChartsTest builds a new
 * StatusFixture for each test, decodes a report into the device object with RTReport, sets the
 * simulated chart clock, and then announces the record the way the receive tick does. Keys and
 * Values then read the graphs back. The temperature chart gains a point on every 20th
 * announcement, while the position chart gains one per announcement in the modes it charts.
 * BoundedGraphTest drives BoundedGraph and ThinOlderPoints directly with small limits.
 */
#include "boundedgraph.h"
#include "recordedits.h"
#include "statustestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <ctime>

namespace {
// Copies keys in the order the graph stores them, so a test can compare a whole graph against one
// vector literal.
QVector<double> Keys(const QCPGraph* graph)
{
    QVector<double> keys;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        keys.append(it->key);
    return keys;
}

QVector<double> Values(const QCPGraph* graph)
{
    QVector<double> values;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        values.append(it->value);
    return values;
}

// A null array unsets TZ; any other array, even an empty one, sets it. tzset() makes the C library
// reread TZ, so later local-time conversions use the new zone.
void SetTimeZone(const QByteArray& zone)
{
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}
} // namespace

// What the two charts are fed, how they are labelled and cleared.
class ChartsTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for every test, so each test starts with empty charts, a report count of
    // zero and the chart clock at its start.
    std::unique_ptr<StatusFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<StatusFixture>(); }
    void cleanup() { fixture.reset(); }

    void chartsAsBuilt()
    {
        QCustomPlot* temp = fixture->Ui()->TempPlot;
        QCustomPlot* pos = fixture->Ui()->PositionPlot;
        QCOMPARE(temp->graphCount(), 3);
        QCOMPARE(pos->graphCount(), 3);
        QCOMPARE(temp->graph(1)->name(), QString("Current"));
        QCOMPARE(temp->graph(1)->valueAxis(), temp->yAxis2);
        QCOMPARE(temp->graph(1)->pen().color(), QColor(Qt::red));
        QCOMPARE(temp->graph(2)->name(), QString("Voltage"));
        QCOMPARE(pos->graph(2)->valueAxis(), pos->yAxis2);
        QCOMPARE(temp->yAxis->label(), QString::fromUtf8("temperature / °C, voltage / V"));
        QCOMPARE(int(temp->interactions()), 11);
        QVERIFY(temp->yAxis2->visible());
        QCOMPARE(temp->yAxis2->range(), QCPRange(0, 10));
        QCOMPARE(temp->axisRect()->insetLayout()->insetAlignment(0), Qt::AlignTop | Qt::AlignRight);
        QCOMPARE(temp->legend->brush().color().alpha(), 230);
        // The chart locale prints no group separator, so 12345.5 stays "12345.5".
        QCOMPARE(temp->locale().toString(12345.5), QString("12345.5"));
    }

    // One point per graph on every 20th report, none before, keyed by the
    // time since the chart's clock started.
    void temperaturePointEveryTwentiethReport()
    {
        // An enabled driver at about 23.75 V and 1.25 A.
        RTReport()
            .Temperature(41.5)
            .Supply(23.75)
            .Pins(InputReport::pinEnable)
            .Current(3, 154)
            .DecodeSettled();
        // A reference to the device's own record, so the expected values read below are the
        // decoded ones.
        const RTDataRecord& rt = TestedDevice().RTData();
        QCOMPARE(rt.FilteredTemperature, 41.5);
        // Compared with a tolerance because Supply rounds to the nearest converter count and the
        // current comes from codes, not from amps.
        QVERIFY(qAbs(rt.MotorCurrent - 1.25) < 0.01);
        QVERIFY(qAbs(rt.FilteredVoltage - 23.75) < 0.05);
        QCustomPlot* temp = fixture->Ui()->TempPlot;
        // 7500 ms on the chart clock becomes key 7.5, in seconds.
        fixture->time.SetNowMs(7500);

        // Nineteen announcements add nothing; the twentieth adds one point to each of the three
        // graphs.
        StatusFixture::EmitRTData(19);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(temp->graph(i)->dataCount(), 0);
        StatusFixture::EmitRTData();
        QCOMPARE(Values(temp->graph(0)), QVector<double>{41.5});
        QCOMPARE(Values(temp->graph(1)), QVector<double>{rt.MotorCurrent});
        QCOMPARE(Values(temp->graph(2)), QVector<double>{rt.FilteredVoltage});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Keys(temp->graph(i)), QVector<double>{7.5});

        // Twenty more make forty in all and a second point. RTReportCount counts every
        // announcement, not only the charted ones.
        StatusFixture::EmitRTData(20);
        QCOMPARE(temp->graph(0)->dataCount(), 2);
        QCOMPARE(fixture->window->RTReportCount(), 40);
    }

    // Mode 6 charts the requested speed on the right axis, mode 4 the target
    // position on the left; other modes add no position points.
    void requiredGraphFollowsMode()
    {
        QCustomPlot* pos = fixture->Ui()->PositionPlot;
        QCPGraph* required = pos->graph(0);
        // Sets the trajectory block that the required graph draws from: the speed in mode 6, the
        // position in mode 4.
        RecordEdits::Trajectory([&](TrajectoryData& t) {
            t.RequestedSpeed = -3200;
            t.TargetPosition = 48000;
        });
        // Only decodes the report; the window sees it when EmitRTData announces it.
        const auto moving = [](int mode) {
            RTReport().Position(100).Speed(2500).Mode(mode).Decode();
        };

        // Step/dir mode adds no points at all: the position graph below ends up with only the two
        // later keys, 1.0 and 2.0.
        moving(DriverMode::stepDir);
        StatusFixture::EmitRTData();
        QCOMPARE(required->dataCount(), 0);

        moving(DriverMode::autoRun);
        fixture->time.SetNowMs(1000);
        StatusFixture::EmitRTData();
        QCOMPARE(required->name(), QString("Required speed"));
        QCOMPARE(required->valueAxis(), pos->yAxis2);
        QCOMPARE(Values(required), QVector<double>{-3200});
        QVERIFY(pos->yAxis2->range().contains(-3200));

        moving(DriverMode::trajectory);
        fixture->time.SetNowMs(2000);
        StatusFixture::EmitRTData();
        QCOMPARE(required->name(), QString("Required position"));
        QCOMPARE(required->valueAxis(), pos->yAxis);
        // Switching mode renames the required graph and moves it to the other axis, but its
        // earlier speed point stays.
        QCOMPARE(Values(required), (QVector<double>{-3200, 48000}));
        QCOMPARE(Values(pos->graph(1)), (QVector<double>{100, 100}));
        QCOMPARE(Values(pos->graph(2)), (QVector<double>{2500, 2500}));
        QCOMPARE(Keys(pos->graph(1)), (QVector<double>{1.0, 2.0}));
        QVERIFY(pos->yAxis->range().contains(48000));
    }

    void clearButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("plot");
        QTest::newRow("temperature") << "btnClearTempLog"
                                     << "TempPlot";
        QTest::newRow("position") << "btnClearPosGraph"
                                  << "PositionPlot";
    }

    // A clear empties the chart, resets its ranges, and restarts its clock:
    // the next points count their time from the click.
    void clearButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, plot);
        auto* chart = fixture->window->findChild<QCustomPlot*>(plot);
        auto* clear = fixture->window->findChild<QPushButton*>(button);
        QVERIFY(chart && clear);
        // 250 °C and 5000 steps lie outside the default ranges checked after the click, so a reset
        // range is visible. DecodeSettled lets the smoothed temperature settle on exactly 250.
        RTReport().Mode(DriverMode::trajectory).Temperature(250.0).Position(5000).DecodeSettled();
        QCOMPARE(TestedDevice().RTData().FilteredTemperature, 250.0);
        fixture->time.SetNowMs(90000);
        // Forty announcements at 90 s give the temperature chart two points and the position chart
        // forty, and drag the time axis past 90.
        StatusFixture::EmitRTData(40);
        QVERIFY(chart->graph(0)->dataCount() > 0);
        QVERIFY(chart->xAxis->range().upper >= 90.0);

        // The click at 100 s restarts the chart clock, so a point at 103 s gets key 3.0.
        fixture->time.SetNowMs(100000);
        clear->click();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(chart->graph(i)->dataCount(), 0);
        QCOMPARE(chart->xAxis->range(), QCPRange(0, 10));
        QCOMPARE(chart->yAxis->range(), QCPRange(0, 100));
        QCOMPARE(chart->yAxis2->range(), QCPRange(0, 10));

        fixture->time.SetNowMs(103000);
        // Twenty announcements so that the temperature chart, which charts every 20th, gets a
        // point too.
        StatusFixture::EmitRTData(20);
        QCOMPARE(Keys(chart->graph(1)).last(), 3.0);
    }

    void clearLeavesTheOtherChart()
    {
        // Trajectory mode makes the position chart record. Twenty announcements give it twenty
        // points and the temperature chart one.
        RTReport().Mode(DriverMode::trajectory).Decode();
        StatusFixture::EmitRTData(20);
        fixture->Ui()->btnClearTempLog->click();
        QCOMPARE(fixture->Ui()->TempPlot->graph(0)->dataCount(), 0);
        QCOMPARE(fixture->Ui()->PositionPlot->graph(0)->dataCount(), 20);
    }

    void timeLabels_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("offsetSeconds");
        // POSIX zone strings need no zone database: UTC+5:30 and UTC-3:30.
        QTest::newRow("UTC") << QByteArray("UTC0") << 0;
        // POSIX offsets count westward, so "-5:30" is east of UTC: +5.5 × 3600 = 19800 s. "+3:30"
        // gives −3.5 × 3600 = −12600 s.
        QTest::newRow("UTC+5:30") << QByteArray("IST-5:30") << 19800;
        QTest::newRow("UTC-3:30") << QByteArray("NST+3:30") << -12600;
    }

    // The bottom axis shows elapsed minutes and seconds: key 75 reads 01:15
    // whatever the local time zone.
    void timeLabels()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, offsetSeconds);
        // Both values are kept so that an unset TZ can be told apart from a TZ set to an empty
        // string when restoring.
        const QByteArray saved = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        SetTimeZone(zone);
        // Confirms that the zone really took effect before its labels are trusted.
        const int offsetInEffect = QDateTime::fromSecsSinceEpoch(0).offsetFromUtc();
        // Local time for comparison: in UTC+5:30, 75 s after the epoch is 05:31:15, which reads
        // "31:15", not "01:15".
        const QString epochLabel = QDateTime::fromSecsSinceEpoch(75).toString("mm:ss");

        QCustomPlot* temp = fixture->Ui()->TempPlot;
        temp->xAxis->setRange(60, 90);
        // An immediate replot computes the tick vectors and their labels for the range 60 to 90.
        temp->replot(QCustomPlot::rpImmediateRefresh);
        const QVector<double> ticks = temp->xAxis->tickVector();
        const QVector<QString> labels = temp->xAxis->tickVectorLabels();
        // Restored before any comparison, since a failing QCOMPARE returns at once and would leave
        // the zone changed for later tests.
        SetTimeZone(hadZone ? saved : QByteArray());

        QCOMPARE(offsetInEffect, offsetSeconds);
        // Only half-hour zones move the minutes; a whole-hour offset leaves mm:ss unchanged.
        if (offsetSeconds % 3600 != 0)
            QVERIFY2(epochLabel != "01:15", "the zone must shift local-time labels");
        const int at = ticks.indexOf(75.0);
        QVERIFY2(at >= 0, "no tick at 75 s");
        QCOMPARE(labels.at(at), QString("01:15"));
    }
};

// The bounded graph on its own, with small limits.
class BoundedGraphTest : public QObject
{
    Q_OBJECT

private slots:
    void thinning_data()
    {
        QTest::addColumn<int>("recent");
        QTest::addColumn<int>("older");
        QTest::addColumn<int>("points");
        QTest::newRow("just under") << 8 << 8 << 16;
        QTest::newRow("one over") << 8 << 8 << 17;
        QTest::newRow("many") << 8 << 8 << 1000;
        QTest::newRow("odd limits") << 5 << 7 << 997;
        QTest::newRow("a day of reports") << 300 << 300 << 86400;
    }

    // The graph stays within its limits, the newest points stay exact, keys
    // stay in order, and the extremes of all data survive.
    void thinning()
    {
        QFETCH(int, recent);
        QFETCH(int, older);
        QFETCH(int, points);
        QCustomPlot plot;
        // The constructor adds the graph to the plot, which owns it from then on.
        auto* graph = new BoundedGraph(plot.xAxis, plot.yAxis, ChartLimits{recent, older});
        QCOMPARE(plot.graph(0), graph);

        double low = 0, high = 0;
        for (int i = 0; i < points; ++i) {
            // The sine stays within ±100, so the spike of 1000 and the dip of −700 are the
            // extremes. With 1000 points they sit at indices 333 and 500, far from the newest
            // eight.
            double value = std::sin(i * 0.01) * 100.0;
            if (i == points / 3)
                value = 1000.0; // one spike in the old data
            if (i == points / 2)
                value = -700.0;
            low = i == 0 ? value : qMin(low, value);
            high = i == 0 ? value : qMax(high, value);
            graph->AddPoint(i * 0.01, value);
            QVERIFY(graph->dataCount() <= recent + older);
        }
        // Every point is kept only when the count fits both limits: 16 fits 8 + 8, while 17 forces
        // thinning.
        QCOMPARE(graph->dataCount() == points, points <= recent + older);
        const QVector<double> keys = Keys(graph);
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        // The newest min(recent, points) keys must survive unchanged, in their places at the end.
        for (int i = 0; i < qMin(recent, points); ++i)
            QCOMPARE(keys.at(keys.size() - 1 - i), (points - 1 - i) * 0.01);
        const QVector<double> values = Values(graph);
        QCOMPARE(*std::min_element(values.begin(), values.end()), low);
        QCOMPARE(*std::max_element(values.begin(), values.end()), high);

        // The kept range is the one QCPGraph computes from the data.
        bool found = false;
        const QCPRange kept = graph->getValueRange(found);
        bool walkedFound = false;
        // The qualified call skips the override and walks every point, which checks the range
        // BoundedGraph keeps against a full scan.
        const QCPRange walked = graph->QCPGraph::getValueRange(walkedFound);
        QVERIFY(found && walkedFound);
        QCOMPARE(kept, walked);
    }

    // Data changed past the graph's own methods are ranged by walking them.
    void rangeAfterOutsideChange()
    {
        QCustomPlot plot;
        auto* graph = new BoundedGraph(plot.xAxis, plot.yAxis, ChartLimits{4, 4});
        graph->AddPoint(0, 5);
        graph->AddPoint(1, 9);
        // Clearing and adding through data() bypasses AddPoint, so the override must walk the data
        // again: it reports (−1, −1), not a range from 5 and 9.
        graph->data()->clear();
        graph->data()->add(QCPGraphData(2, -1));
        bool found = false;
        QCOMPARE(graph->getValueRange(found), QCPRange(-1, -1));
        // Once the graph is empty, no range is found.
        graph->ClearPoints();
        graph->getValueRange(found);
        QVERIFY(!found);
        graph->AddPoint(3, 7);
        QCOMPARE(graph->getValueRange(found), QCPRange(7, 7));
        QVERIFY(found);
    }

    void thinFunction_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<QVector<double>>("keptKeys");
        // Limits 2 + 4: seven points thin the five older ones; the first
        // group of four keeps its lowest and highest, the fifth stays.
        QTest::newRow("extremes in order")
            << QVector<double>{3, 9, 1, 5, 4, 6, 7} << QVector<double>{1, 2, 4, 5, 6};
        // All four older values are equal, so the group keeps its first and last keys, 0 and 3.
        QTest::newRow("flat group keeps its ends")
            << QVector<double>{2, 2, 2, 2, 4, 6, 7} << QVector<double>{0, 3, 4, 5, 6};
        // The high at key 1 comes before the low at key 3, and the kept points stay in key order:
        // 1 then 3.
        QTest::newRow("low after high")
            << QVector<double>{0, 9, 5, -4, 4, 6, 7} << QVector<double>{1, 3, 4, 5, 6};
    }

    void thinFunction()
    {
        QFETCH(QVector<double>, values);
        QFETCH(QVector<double>, keptKeys);
        QVector<QCPGraphData> data;
        for (int i = 0; i < values.size(); ++i)
            data.append(QCPGraphData(i, values.at(i)));
        // In the first row, 7 points exceed 2 + 4. Keys 5 and 6 are recent. The group 3, 9, 1, 5
        // keeps 9 at key 1 and 1 at key 2, and key 4 stays, giving 1, 2, 4, 5, 6. The second call
        // returns false because five points already fit the limits.
        QVERIFY(ThinOlderPoints(data, ChartLimits{2, 4}));
        QVector<double> keys;
        for (const QCPGraphData& point : data)
            keys.append(point.key);
        QCOMPARE(keys, keptKeys);
        QVERIFY(!ThinOlderPoints(data, ChartLimits{2, 4}));
    }
};

ZORVEK_REGISTER_TEST(ChartsTest)
ZORVEK_REGISTER_TEST(BoundedGraphTest)
#include "tst_charts.moc"
