/*
 * Drives the main window's "DC motor control" tab against a virtual module owned by one
 * MotionFixture shared by every test. Before each test, init switches DC-motor mode on if needed,
 * answering its message box with a ModalAnswerer, and resets auto update, the frequency and both
 * duties. It then forgets the recorded commands, so a test counts only its own writePWM sends.
 * Tests compare the sliders and spin boxes, the text pane's two lines and the period and compare
 * bytes that PwmOf decodes. The last test checks the order of commands and log lines when the mode
 * goes off and back on.
 */
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "motionfixture.h"
#include "testeddevice.h"
#include "testlog.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QTest>

#include <algorithm>

namespace {
// A signed duty becomes a magnitude in one of its channel's two compare values: B at -30 gives
// bForward 0 and bReverse 30.
struct PwmCommand
{
    std::uint32_t period;
    int aForward, aReverse, bForward, bReverse;
};

// The period comes from a 32-bit little-endian field; each compare value is a single report byte.
PwmCommand PwmOf(const VirtualModule::ReceivedCommand& command)
{
    const auto& r = command.report;
    return {CommandLE32(command, OutputReport::pwmPeriod), r[OutputReport::pwmAForward],
            r[OutputReport::pwmAReverse], r[OutputReport::pwmBForward],
            r[OutputReport::pwmBReverse]};
}
} // namespace

// The "DC motor control" tab against a connected virtual module.
class PwmControlTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MotionFixture> fixture;
    Ui::MainWindow* ui = nullptr;

    QStringList PaneLines() const { return ui->ptePWMValues->toPlainText().split('\n'); }

    // The log pane's lines without their time stamps ("yyyy.MM.dd. hh:mm:ss ").
    QStringList LogLines() const { return TestLog::WithoutTimestamps(ui->pteLog->toPlainText()); }
    // Only the writePWM commands recorded since the last ForgetCommands, oldest first.
    std::vector<VirtualModule::ReceivedCommand> PwmCommands() const
    {
        return fixture->Commands(Command::writePWM);
    }

private slots:
    // At start DC-motor mode is off, and the pane shows zero duties at 20 kHz.
    void initTestCase()
    {
        fixture = std::make_unique<MotionFixture>();
        QVERIFY(fixture->Start());
        ui = fixture->Window().ui;
        QVERIFY(!ui->gbPWMControl->isChecked());
        QCOMPARE(PaneLines(),
                 (QStringList{"PWM A:    0%, PWM B:    0%, Freq: 20000 Hz",
                              "TMR_A:    0,    0, TMR_B:    0,    0, Actual Freq: 20000 Hz"}));
    }

    void cleanupTestCase() { fixture.reset(); }

    // DC-motor mode on (its controls work only then), duties 0 at 20 kHz.
    void init()
    {
        // Only toggled when off, since switching on raises a message box; the answerer exists only
        // for that toggle.
        if (!ui->gbPWMControl->isChecked()) {
            ModalAnswerer answerer;
            ui->gbPWMControl->setChecked(true);
        }
        ui->cbAutoUpdatePWMs->setChecked(true);
        ui->sbPWMFreq->setValue(20000);
        ui->sbPWM_A->setValue(0);
        ui->sbPWM_B->setValue(0);
        fixture->Step(20);
        fixture->ForgetCommands();
    }

    // Where the timer cannot hit the request exactly, the actual frequency differs: 100000 gives
    // 120000 and 70000 gives 80000.
    void frequencyBecomesATimerPeriod_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("actual");
        QTest::addColumn<uint>("period");
        QTest::newRow("100000") << 100000 << 120000 << 3u;
        QTest::newRow("70000") << 70000 << 80000 << 5u;
        QTest::newRow("20000") << 20000 << 20000 << 23u;
        QTest::newRow("10") << 10 << 10 << 47999u;
    }

    void frequencyBecomesATimerPeriod()
    {
        QFETCH(int, frequency);
        ui->sbPWM_A->setValue(10);
        // init leaves 20000, so the 20000 row would not change the value at all; moving to 500
        // first makes each row's change a real one that sends exactly one command.
        ui->sbPWMFreq->setValue(500);
        fixture->ForgetCommands();

        ui->sbPWMFreq->setValue(frequency);

        QCOMPARE(ui->dialPWMFreq->value(), frequency);
        QCOMPARE(PaneLines().value(0),
                 QString("PWM A:   10%, PWM B:    0%, Freq: %1 Hz").arg(frequency));
        QFETCH(int, actual);
        QVERIFY(PaneLines().value(1).endsWith(QString("Actual Freq: %1 Hz").arg(actual)));
        const auto sent = PwmCommands();
        QCOMPARE(int(sent.size()), 1);
        QFETCH(uint, period);
        QCOMPARE(PwmOf(sent[0]).period, period);
    }

    // Compares are listed as aForward, aReverse, bForward, bReverse; a negative duty lands in its
    // channel's reverse value.
    void dutiesBecomeCompareValues_data()
    {
        QTest::addColumn<int>("dutyA");
        QTest::addColumn<int>("dutyB");
        QTest::addColumn<QStringList>("pane");
        QTest::addColumn<QList<int>>("compare");
        QTest::newRow("50, -30") << 50 << -30
                                 << QStringList{"PWM A:   50%, PWM B:  -30%, Freq: 20000 Hz",
                                                "TMR_A:   50,    0, TMR_B:    0,   30, Actual "
                                                "Freq: 20000 Hz"}
                                 << QList<int>{50, 0, 0, 30};
        QTest::newRow("-100, 100") << -100 << 100
                                   << QStringList{"PWM A: -100%, PWM B:  100%, Freq: 20000 Hz",
                                                  "TMR_A:    0,  100, TMR_B:  100,    0, Actual "
                                                  "Freq: 20000 Hz"}
                                   << QList<int>{0, 100, 100, 0};
    }

    // Setting the sliders mirrors into the spin boxes. Each slider sends once, two in all, and the
    // last command carries both duties.
    void dutiesBecomeCompareValues()
    {
        QFETCH(int, dutyA);
        ui->vsPWM_A->setValue(dutyA);
        QFETCH(int, dutyB);
        ui->vsPWM_B->setValue(dutyB);

        QCOMPARE(ui->sbPWM_A->value(), dutyA);
        QCOMPARE(ui->sbPWM_B->value(), dutyB);
        QFETCH(QStringList, pane);
        QCOMPARE(PaneLines(), pane);
        const auto sent = PwmCommands();
        QCOMPARE(int(sent.size()), 2);
        const PwmCommand last = PwmOf(sent.back());
        QFETCH(QList<int>, compare);
        QCOMPARE((QList<int>{last.aForward, last.aReverse, last.bForward, last.bReverse}), compare);
    }

    // With auto update off, edits only update the pane. Set PWMs sends one command: period 479 for
    // 1000 Hz, A's 25 forward and B's -5 as reverse 5.
    void withoutAutoUpdateOnlySetPwmsSends()
    {
        ui->cbAutoUpdatePWMs->setChecked(false);
        ui->vsPWM_A->setValue(25);
        ui->sbPWM_B->setValue(-5);
        ui->sbPWMFreq->setValue(1000);
        QVERIFY(PwmCommands().empty());
        QVERIFY(PaneLines().value(0).startsWith("PWM A:   25%, PWM B:   -5%"));

        ui->btnSetPWM->click();
        const auto sent = PwmCommands();
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(PwmOf(sent[0]).period, 479u);
        QCOMPARE(PwmOf(sent[0]).aForward, 25);
        QCOMPARE(PwmOf(sent[0]).bReverse, 5);
    }

    void stopSendsOneZeroDutyCommand_data()
    {
        QTest::addColumn<bool>("autoUpdate");
        QTest::newRow("auto update") << true;
        QTest::newRow("no auto update") << false;
    }

    // Stop zeroes both sliders but sends exactly one command in either auto-update setting, with
    // all compares zero and the 20 kHz period of 23.
    void stopSendsOneZeroDutyCommand()
    {
        QFETCH(bool, autoUpdate);
        ui->cbAutoUpdatePWMs->setChecked(autoUpdate);
        ui->sbPWM_A->setValue(60);
        ui->sbPWM_B->setValue(-20);
        fixture->ForgetCommands();

        ui->btnStopPWM->click();

        QCOMPARE(ui->vsPWM_A->value(), 0);
        QCOMPARE(ui->vsPWM_B->value(), 0);
        const auto sent = PwmCommands();
        QCOMPARE(int(sent.size()), 1);
        const PwmCommand stop = PwmOf(sent[0]);
        QCOMPARE(stop.period, 23u);
        QCOMPARE((QList<int>{stop.aForward, stop.aReverse, stop.bForward, stop.bReverse}),
                 (QList<int>{0, 0, 0, 0}));
    }

    void spinBoxStepSendsOnce()
    {
        ui->sbPWM_B->setValue(39);
        fixture->ForgetCommands();

        // The spin box and slider mirror each other, yet the pair sends once, not once per
        // control.
        ui->sbPWM_B->setValue(40);

        QCOMPARE(ui->vsPWM_B->value(), 40);
        const auto sent = PwmCommands();
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(PwmOf(sent[0]).bForward, 40);
    }

    // Switching DC-motor mode off and on: the box, the log line, zero
    // duties, the interlocks, then caption, sleep and the values write.
    void groupToggleSwitchesTheMode()
    {
        // Nonzero duty and a "Stop" caption, so the zeroing and the caption reset to "Run" are
        // visible after switching off.
        ui->sbPWM_B->setValue(-45);
        ui->btnRunStop->setText("Stop");
        fixture->ForgetCommands();
        // Later checks read only the log lines that come after this count.
        const int logBefore = LogLines().size();
        {
            ModalAnswerer answerer;
            ui->gbPWMControl->setChecked(false);
            QCOMPARE(answerer.seen().count, 1);
            QCOMPARE(answerer.seen().title, QString("PWM warning"));
            QCOMPARE(
                answerer.seen().text,
                QString("Please make sure STEPPER MOTOR is now connected to output terminals. "
                        "DC motor can suddenly move with fast speed. Driver will be stopped."));
        }
        const QStringList offLog = LogLines().mid(logBefore);
        QCOMPARE(offLog.mid(0, 2), (QStringList{"Disabling PWMs.", "Stopping driver (Sleep)."}));
        QCOMPARE(ui->vsPWM_B->value(), 0);
        QVERIFY(!ui->cbDCMotorMode->isChecked());
        QVERIFY(ui->tabPositionControl->isEnabled());
        QVERIFY(ui->btnSetDefault->isEnabled());
        QCOMPARE(ui->btnRunStop->text(), QString("Run"));
        QVERIFY(!TestedDevice().DriverSettings().PWMMode);
        // The zero duty goes out through the fan-in before the sleep.
        const std::vector<int> off = fixture->Codes();
        QCOMPARE(PwmOf(PwmCommands().at(0)).bReverse, 0);
        QCOMPARE(
            int(fixture->Commands(Command::enableDriver).at(0).report[OutputReport::enableByte]),
            0);
        fixture->ForgetCommands();

        {
            ModalAnswerer answerer;
            ui->gbPWMControl->setChecked(true);
            QCOMPARE(answerer.seen().count, 1);
            QCOMPARE(answerer.seen().title, QString("PWM Information"));
            QCOMPARE(answerer.seen().text, QString("Please make sure DC motor is connected to "
                                                   "output terminals!!! Driver will be stopped."));
        }
        QVERIFY(LogLines().contains("Enabling PWMs."));
        QVERIFY(ui->cbDCMotorMode->isChecked());
        QVERIFY(!ui->tabPositionControl->isEnabled());
        QVERIFY(!ui->btnSetDefault->isEnabled());
        QVERIFY(TestedDevice().DriverSettings().PWMMode);
        // Both duties were 0 already: nothing for the fan-in to send.
        const std::vector<int> on = fixture->Codes();
        // Switching off writes the zero duty before disabling the driver; switching on starts
        // directly with the enable command.
        QCOMPARE(std::vector<int>(off.begin(), off.begin() + 2),
                 (std::vector<int>{Command::writePWM, Command::enableDriver}));
        QCOMPARE(on.at(0), int(Command::enableDriver));

        QCOMPARE(offLog.value(2), QString("Writing Zorvek driver values..."));
        QCOMPARE(off, (std::vector<int>{Command::writePWM, Command::enableDriver,
                                        Command::writeDriverValues}));
        QCOMPARE(on, (std::vector<int>{Command::enableDriver, Command::writeDriverValues}));
        // The module follows the mode byte of command 128.
        fixture->Step(20);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::dcMotor);
        ui->sbPWM_A->setValue(20);
        fixture->Step(20);
        QCOMPARE(TestedDevice().RTData().DriverStatus, 5); // "Driver in PWM mode"
        QCOMPARE(int(fixture->Module().Motion().pwm.aForward), 20);
    }
};

ZORVEK_REGISTER_TEST(PwmControlTest)
#include "tst_pwmcontrol.moc"
