/*
 * Checks that the main window's status widgets follow real-time reports from the device object.
 * Each test function gets a fresh StatusFixture from init, which cleanup destroys. Scenario tests
 * plug a virtual module, set its live values and stream reports. Table-driven tests build one
 * report with RTReport, decode it, then emit the device object's real-time signal through
 * StatusFixture::EmitRTData. Each _data function feeds rows to the slot of the same name, which
 * reads them with QFETCH, and the number displays are checked by their drawn pixels against a
 * reference display.
 */
#include "statustestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QImage>
#include <QLCDNumber>
#include <QTest>

namespace {
// Fault texts as the fault pane lists them. The 0x3F row gives the bit order, so flags 0x06 (bits
// 1 and 2) yield exactly these two lines, A before B.
const QString overcurrentA =
    "Channel A overcurrent shutdown. Please check wireing or possible short circuit.";
const QString overcurrentB =
    "Channel B overcurrent shutdown. Please check wireing or possible short circuit.";

// The picture of a number display.
QImage Shown(QLCDNumber* lcd)
{
    // Converted to RGB32 so that QImage equality compares the same format that Showing produces,
    // whatever format the grab itself has.
    return lcd->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The picture of a display like lcd showing exactly text.
QImage Showing(const QLCDNumber* lcd, const QString& text)
{
    // Every property that changes how the digits are drawn is copied, and so is the size, so a
    // pixel difference from Shown can only come from the text displayed.
    QLCDNumber reference(lcd->digitCount());
    reference.setSmallDecimalPoint(lcd->smallDecimalPoint());
    reference.setSegmentStyle(lcd->segmentStyle());
    reference.setMode(lcd->mode());
    reference.setFrameStyle(lcd->frameStyle());
    reference.setPalette(lcd->palette());
    reference.setEnabled(lcd->isEnabled());
    reference.resize(lcd->size());
    // display(QString) draws the given characters as they stand, so the expected text, such as
    // "105", is rendered without any number formatting.
    reference.display(text);
    return reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

// The status area as real-time reports come in.
class RealTimeViewTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<StatusFixture> fixture;

private slots:
    // A new fixture for every test function and every data row, so no window state carries over
    // from one to the next.
    void init() { fixture = std::make_unique<StatusFixture>(); }
    void cleanup() { fixture.reset(); }

    // A streaming module with two overcurrent faults, then with its supply
    // dropping under 8 V.
    void followsTheModule()
    {
        VirtualModule& module = StatusFixture::PlugAndConnect();
        VirtualModule::Live& live = module.LiveValues();
        StatusFixture::SetMovingWithFaults(live);
        StatusFixture::Stream(100);
        Ui::MainWindow* ui = fixture->Ui();

        // The display must hold the voltage rounded to one decimal: printing with %0.1f and
        // reading the result back gives that rounded value, so a display that kept more digits
        // fails.
        QCOMPARE(ui->lcdVoltage->value(), QString::asprintf("%0.1f", live.Voltage()).toDouble());
        QVERIFY(ui->lcdTemperature->value() > 30.0 && ui->lcdTemperature->value() <= 40.0);
        QCOMPARE(ui->lblTrajCalcTickRate->text(), QString("TCT rate: 200000"));
        QCOMPARE(ui->lblDriverStatus->text(), QString("Driver Active"));
        // The fault number is printed in hex without leading zeros: 0x6, not 0x06.
        QCOMPARE(ui->lblFaultsStatus->text(), QString("Fault no. 0x6 detected"));
        QCOMPARE(StatusFixture::Lines(ui->pteFaults), (QStringList{overcurrentA, overcurrentB}));
        // A shown frmStatus is what the faultPane rows call the red field; it is up while faults
        // are flagged.
        QVERIFY(!ui->frmStatus->isHidden());
        QVERIFY(ui->cbInpSleep->isChecked());
        QVERIFY(ui->cbInpDir->isChecked());
        QVERIFY(ui->cbInpEndSwitch->isChecked());
        QVERIFY(!ui->cbInpStep->isChecked());
        QVERIFY(!ui->cbInpBin1->isChecked());
        QCOMPARE(ui->btnRunStop->text(), QString("Stop"));
        QVERIFY(ui->rbMode_4->isChecked());
        // The live position and speed as their page shows.
        fixture->ShowPage(ui->tabPositionControl);
        QCOMPARE(ui->sbCurPos->value(), -1234);
        QCOMPARE(ui->sbCurSpeed->value(), 567);
        // Graph 1 of the position plot is compared with the live position: its newest point, the
        // last in its data, must equal -1234.
        const QCPGraph* actual = ui->PositionPlot->graph(1);
        QVERIFY(actual->dataCount() > 0);
        QCOMPARE((actual->data()->constEnd() - 1)->value, -1234.0);

        // 7.5 V is under the 8 V the scenario names. The status code and all input pins change
        // too, and the labels must switch to the unpowered texts.
        live.SetVoltage(7.5);
        live.statusCode = 3;
        live.inputPins = 0;
        StatusFixture::Stream(10);
        QCOMPARE(ui->lblFaultsStatus->text(), QString("No motor power available."));
        QVERIFY(ui->lblDriverStatus->text().isEmpty());
        // The fault pane and the red field stay as the last powered report left them.
        QCOMPARE(StatusFixture::Lines(ui->pteFaults), (QStringList{overcurrentA, overcurrentB}));
        QVERIFY(!ui->frmStatus->isHidden());
        QCOMPARE(ui->btnRunStop->text(), QString("Run"));
    }

    void faultPane_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("redField");

        // With no flags the pane holds one line instead of being empty, and the red field is
        // hidden.
        QTest::newRow("none") << 0 << "Driver OK" << QStringList{"No faults detected!"} << false;
        QTest::newRow("0x06") << 0x06 << "Fault no. 0x6 detected"
                              << QStringList{overcurrentA, overcurrentB} << true;
        // All six bits set gives one line per bit, lowest bit first.
        QTest::newRow("all, in bit order")
            << 0x3F << "Fault no. 0x3F detected"
            << QStringList{"Device has entered overtemperature shutdown.",
                           overcurrentA,
                           overcurrentB,
                           "Channel A predriver fault. Please check driver settings.",
                           "Channel B predriver fault. Please check driver settings.",
                           "Power supply voltage too low."}
            << true;
    }

    void faultPane()
    {
        QFETCH(int, flags);
        QFETCH(QString, status);
        QFETCH(QStringList, lines);
        QFETCH(bool, redField);
        Ui::MainWindow* ui = fixture->Ui();
        // Stale text and the opposite field visibility are set first, so each check proves that
        // the report rewrote them and did not just leave an earlier state.
        ui->pteFaults->setPlainText("stale");
        ui->frmStatus->setVisible(!redField);

        RTReport().Supply(24.0).Faults(flags).Decode();
        // Confirms that the decoded 24 V report counts as powered, so the fault texts come from
        // the powered path and not from the no-motor-power text.
        QVERIFY(TestedDevice().RTData().PowerOK);
        // The window is updated through this emitted signal, after decoding.
        StatusFixture::EmitRTData();
        QCOMPARE(ui->lblFaultsStatus->text(), status);
        QCOMPARE(StatusFixture::Lines(ui->pteFaults), lines);
        QCOMPARE(!ui->frmStatus->isHidden(), redField);
    }

    void driverStatusText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Code 0 reads without the full stop that the faults label uses for the same condition.
        QTest::newRow("0") << 0 << "No motor power available";
        QTest::newRow("4") << 4 << "Driver Overheated";
        QTest::newRow("5") << 5 << "Driver in PWM mode";
        // Any code past 5 gets its decimal value in brackets, up to the byte maximum 255.
        QTest::newRow("6") << 6 << "Unknown driver status (6)";
        QTest::newRow("255") << 255 << "Unknown driver status (255)";
    }

    // Codes past the six the module defines are named as unknown.
    void driverStatusText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        RTReport().Supply(24.0).Status(code).Decode();
        QVERIFY(TestedDevice().RTData().PowerOK);
        StatusFixture::EmitRTData();
        QCOMPARE(fixture->Ui()->lblDriverStatus->text(), text);
    }

    void numberDisplays_data()
    {
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("voltage");
        QTest::addColumn<QString>("temperatureShown");
        QTest::addColumn<QString>("voltageShown");
        // Values the module can report: 1/8 degree steps, and supply counts
        // of about 0.072 V (24.0 V reads 23.999 V).
        QTest::newRow("one decimal") << 41.375 << 24.0 << "41.4"
                                     << "24.0";
        // The display has four positions and drops the front of a longer
        // text: 104.6 would read 04.6.
        QTest::newRow("hot driver") << 104.625 << 12.0 << "105"
                                    << "12.0";
        // 99.875 rounds to 99.9, which still fits the four positions with its point, so one
        // decimal is kept.
        QTest::newRow("just fits") << 99.875 << 9.5 << "99.9"
                                   << "9.5";
    }

    // What the operator reads on the two number displays.
    void numberDisplays()
    {
        QFETCH(double, temperature);
        QFETCH(double, voltage);
        QFETCH(QString, temperatureShown);
        QFETCH(QString, voltageShown);
        // DecodeSettled is used so that the filtered values equal the given ones, which the next
        // line checks before anything is shown.
        RTReport().Temperature(temperature).Supply(voltage).DecodeSettled();
        QCOMPARE(TestedDevice().RTData().FilteredTemperature, temperature);
        StatusFixture::EmitRTData();

        Ui::MainWindow* ui = fixture->Ui();
        // Compared as pictures and not through value(), because dropping the front of a long text
        // only shows in what is drawn.
        QCOMPARE(Shown(ui->lcdTemperature), Showing(ui->lcdTemperature, temperatureShown));
        QCOMPARE(Shown(ui->lcdVoltage), Showing(ui->lcdVoltage, voltageShown));
    }

    // One button for the reported mode, whatever was checked before; a mode
    // without a button of its own leaves none checked.
    void modeIndicators_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("checked"); // empty: none
        // Each row starts from a different button than the one expected (the mode 4 row starts
        // from 5), so a stale check fails.
        QTest::newRow("1") << 4 << 1 << "rbMode";
        QTest::newRow("2") << 4 << 2 << "rbMode_2";
        QTest::newRow("3") << 4 << 3 << "rbMode_3";
        QTest::newRow("4") << 5 << 4 << "rbMode_4";
        QTest::newRow("5") << 4 << 5 << "rbMode_5";
        QTest::newRow("6") << 4 << 6 << "rbMode_6";
        // Modes without a button (0, 7, 255) must clear the earlier check. The last row shows that
        // a known mode checks its button again after none was checked.
        QTest::newRow("0 after 5") << 5 << 0 << "";
        QTest::newRow("7 after 1") << 1 << 7 << "";
        QTest::newRow("7 after 2") << 2 << 7 << "";
        QTest::newRow("255 after 6") << 6 << 255 << "";
        QTest::newRow("3 after 7") << 7 << 3 << "rbMode_3";
    }

    void modeIndicators()
    {
        QFETCH(int, before);
        QFETCH(int, mode);
        QFETCH(QString, checked);
        VirtualModule::Live& live = StatusFixture::PlugAndConnect().LiveValues();
        // Two streams: the first checks the earlier mode's button, the second delivers the mode
        // under test.
        live.mode = std::uint8_t(before);
        StatusFixture::Stream(20);
        live.mode = std::uint8_t(mode);
        StatusFixture::Stream(20);
        QCOMPARE(TestedDevice().RTData().DriverMode, mode);
        QStringList shown;
        // Buttons are found by object name, and the test fails if one is missing. The result must
        // be exactly the expected button, or none.
        for (const QString name :
             {"rbMode", "rbMode_2", "rbMode_3", "rbMode_4", "rbMode_5", "rbMode_6"}) {
            auto* button = fixture->window->findChild<QRadioButton*>(name);
            QVERIFY(button);
            if (button->isChecked())
                shown.append(name);
        }
        QCOMPARE(shown, checked.isEmpty() ? QStringList() : QStringList{checked});
    }

    // Every speed MaxSpeed allows, and past the step clock, shows as reported.
    void currentSpeedShowsAsReported_data()
    {
        QTest::addColumn<int>("speed");
        // Speeds above 1000000 and the full int32 field range must reach the spin box unclipped.
        QTest::newRow("1000001") << 1000001;
        QTest::newRow("4800000") << 4800000;
        QTest::newRow("-6000000") << -6000000;
        QTest::newRow("field maximum") << 2147483647;
        // Written as -2147483647 - 1 because 2147483648 is not an int literal, so negating it
        // would not give the int minimum.
        QTest::newRow("field minimum") << -2147483647 - 1;
    }

    void currentSpeedShowsAsReported()
    {
        QFETCH(int, speed);
        VirtualModule::Live& live = StatusFixture::PlugAndConnect().LiveValues();
        // The module reports in auto-run mode, with the speed under test.
        live.mode = DriverMode::autoRun;
        live.speed = speed;
        StatusFixture::Stream(20);
        QCOMPARE(TestedDevice().RTData().CurrentSpeed, speed);
        fixture->ShowPage(fixture->Ui()->tabPositionControl);
        // The spin box must hold exactly the reported speed, so its range has to cover every int.
        QCOMPARE(fixture->Ui()->sbCurSpeed->value(), speed);
    }
};

// Registers the class with TestRegistry, so the shared main runs it with the other classes of the
// executable.
ZORVEK_REGISTER_TEST(RealTimeViewTest)
#include "tst_realtime.moc"
