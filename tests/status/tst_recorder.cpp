#include "exportanswer.h"
#include "statustestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QFile>
#include <QTest>

namespace {
const QString recordFile = "record.csv";
const QStringList columns = {"time_s",
                             "supply_voltage_v",
                             "temperature_c",
                             "motor_current_a",
                             "driver_status",
                             "driver_status_text",
                             "fault_flags",
                             "input_bootloader_override",
                             "input_enable",
                             "input_step",
                             "input_dir",
                             "input_bin1",
                             "input_bin2",
                             "input_end_switch",
                             "driver_mode",
                             "position_steps",
                             "speed_steps_per_s",
                             "tick_rate_per_s"};
} // namespace

// The "Record..." button: one CSV row per real-time report while checked.
class RecorderTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StatusFixture> fixture;
    std::unique_ptr<ExportAnswer> answer;
    // The time column each report recorded should carry, in order.
    QStringList expectedTimes;
    qint64 startMs = 0;

    Ui::MainWindow* Ui() const { return fixture->Ui(); }

    QStringList Log() const { return TestLog::WithoutTimestamps(Ui()->pteLog->toPlainText()); }

    // Lets the module stream for ms, on the module's and the window's clocks.
    void Step(int ms, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            fixture->time.AdvanceMs(ms);
            StatusFixture::Stream(ms);
        }
    }

    void StartRecording(const QString& fileName)
    {
        answer->fileName = fileName;
        startMs = fixture->time.NowMs();
        Ui()->btnRecord->click();
    }

private slots:
    void init()
    {
        QFile::remove(recordFile);
        fixture = std::make_unique<StatusFixture>();
        answer = std::make_unique<ExportAnswer>();
        expectedTimes.clear();
        // A report that reaches the window while connected and recording is
        // one row, taken at the window's time.
        connect(&TestedDevice(), &ZorvekDRV::newRTDataAvailable, this, [this] {
            if (TestedDevice().IsConnected() && Ui()->btnRecord->isChecked())
                expectedTimes << QString::asprintf("%0.3f",
                                                   (fixture->time.NowMs() - startMs) / 1000.0);
        });
    }

    void cleanup()
    {
        disconnect(&TestedDevice(), &ZorvekDRV::newRTDataAvailable, this, nullptr);
        answer.reset();
        fixture.reset();
    }

    // Header, one row per report with the values the window shows, paused
    // while the module is away (its time keeps counting), and the count in
    // the closing log line.
    void recordsEveryReport()
    {
        VirtualModule& module = StatusFixture::PlugAndConnect();
        StatusFixture::SetMovingWithFaults(module.LiveValues());
        Step(10, 10);

        fixture->time.AdvanceMs(5000);
        StartRecording(recordFile);
        QVERIFY(Ui()->btnRecord->isChecked());
        QCOMPARE(answer->askedFilter, QString("CSV files (*.csv)"));
        QCOMPARE(Log().last(), "Recording started: " + recordFile);
        Step(10, 5);
        const int shownRow = expectedTimes.size();
        const QStringList shown = {
            QString::asprintf("%0.1f", TestedDevice().RTData().FilteredVoltage),
            QString::asprintf("%0.1f", TestedDevice().RTData().FilteredTemperature)};

        VirtualBus::Unplug(module);
        Step(10, 3); // the failed read disconnects; time goes on
        QVERIFY(!TestedDevice().IsConnected());
        fixture->time.AdvanceMs(2000);
        VirtualBus::Replug(module);
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(TestedDevice().IsConnected());
        Step(10, 4);
        const int reports = expectedTimes.size();
        QVERIFY(reports >= 8);

        Ui()->btnRecord->click();
        QVERIFY(!Ui()->btnRecord->isChecked());
        QCOMPARE(
            Log().last(),
            QString("Recording stopped: %1 reports written to %2").arg(reports).arg(recordFile));

        const QStringList lines = StatusFixture::FileLines(recordFile);
        QCOMPARE(lines.value(0), columns.join(','));
        QCOMPARE(lines.size(), 1 + reports);
        QStringList times;
        for (const QString& line : lines.mid(1))
            times << line.section(',', 0, 0);
        QCOMPARE(times, expectedTimes);
        // After the pause the time column has moved on by the time away.
        QVERIFY(times.at(reports - 4).toDouble() - times.at(reports - 5).toDouble() > 2.0);

        const QStringList row = lines.at(shownRow).split(',');
        QCOMPARE(row.size(), columns.size());
        QCOMPARE(row.mid(1, 2), shown);
        QCOMPARE(row.at(1).toDouble(), 24.0);
        QCOMPARE(row.mid(4), (QStringList{"2", "Driver Active", "0x6", "0", "1", "0", "1", "0", "0",
                                          "1", "4", "-1234", "567", "200000"}));
        // No motor current while faults are flagged.
        QCOMPARE(row.at(3), QString("0.000"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("cancelled") << QString() << QString();
        QTest::newRow("no such folder") << "missing/record.csv"
                                        << "Recording not started: could not open "
                                           "missing/record.csv";
        QTest::newRow("disk full") << "/dev/full"
                                   << "Recording stopped: write error on /dev/full";
    }

    // The button never stays checked over a recording that is not running;
    // what went wrong is in the log.
    void failures()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, logLine);
        if (fileName == "/dev/full" && !QFile::exists(fileName))
            QSKIP("no /dev/full here");
        StatusFixture::PlugAndConnect().LiveValues().mode = DriverMode::trajectory;
        const int linesBefore = Log().size();
        StartRecording(fileName);
        // Rows reach the file at the latest a second after they were taken.
        Step(10, 150);
        QVERIFY(!Ui()->btnRecord->isChecked());
        QStringList recorderLines;
        for (const QString& line : Log().mid(linesBefore)) {
            if (line.startsWith("Recording"))
                recorderLines << line;
        }
        if (logLine.isEmpty()) {
            QVERIFY(recorderLines.isEmpty());
        } else {
            QCOMPARE(recorderLines.size(), fileName == "/dev/full" ? 2 : 1);
            QVERIFY2(recorderLines.last().startsWith(logLine), qPrintable(recorderLines.last()));
            Ui()->btnRecord->click(); // a new recording asks again
            QCOMPARE(answer->asked, 2);
        }
    }
};

ZORVEK_REGISTER_TEST(RecorderTest)
#include "tst_recorder.moc"
