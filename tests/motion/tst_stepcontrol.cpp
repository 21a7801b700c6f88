/*
 * Drives the step-control tab and the run/stop button of the main window against a connected
 * virtual module, and checks both what the panel shows and which commands the module receives. One
 * MotionFixture is started for the whole class. Before each test, init puts the panel back to a
 * fixed state and then forgets all commands sent so far, so each test counts only the commands its
 * own actions sent. SpeedOf turns a recorded step-frequency command into the period read by
 * CommandLE32 and the raw direction byte, the two values the tests compare.
 */
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "motionfixture.h"
#include "testeddevice.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QTest>

namespace {
// The speed command 144 asks for: period and direction as the module reads them.
struct SpeedCommand
{
    std::uint32_t period;
    // In every row checked here the direction byte is 1 for zero or positive speeds and 0 for
    // negative ones.
    int direction;
};

SpeedCommand SpeedOf(const VirtualModule::ReceivedCommand& command)
{
    return {CommandLE32(command, OutputReport::stepPeriod),
            command.report[OutputReport::stepDirection]};
}
} // namespace

// The "Step control" tab and the run/stop button, against a connected
// virtual module.
class StepControlTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MotionFixture> fixture;
    // Taken once in initTestCase from the fixture's window; it stays usable only while the fixture
    // lives, which is until cleanupTestCase.
    Ui::MainWindow* ui = nullptr;

private slots:
    // One connection for the class; each test starts from the panel's
    // start-up state.
    void initTestCase()
    {
        fixture = std::make_unique<MotionFixture>();
        QVERIFY(fixture->Start());
        ui = fixture->Window().ui;
        // These are the start-up range of ±100 and its labels, with nothing sent yet; later tests
        // widen the range through the dial, and init narrows it back.
        QCOMPARE(ui->hsStepSpeed->minimum(), -100);
        QCOMPARE(ui->hsStepSpeed->maximum(), 100);
        QCOMPARE(ui->lblFrequency->text(), QString("0"));
        QCOMPARE(ui->lblMaxStepSpeed->text(), QString("100"));
        QCOMPARE(ui->lblPR->text(), QString("."));
        QVERIFY(fixture->Commands(Command::setStepFrequency).empty());
    }

    void cleanupTestCase() { fixture.reset(); }

    // Order matters here. The panel values are set first, the driver is then put to sleep, and the
    // fixture is stepped 20 times so the module's state settles. Only after that are the commands
    // forgotten, so the reset's own traffic never shows up in a test.
    void init()
    {
        ui->cbAutoUpdate->setChecked(true);
        ui->cbAutoStop->setChecked(false);
        ui->hsStepSpeed->setValue(0);
        ui->dialMaxStepSpeed->setValue(100);
        ui->btnSetDefault->click();
        // runStopFollowsTheReportedEnableState needs to start from a disabled driver, and an
        // earlier test may have left it enabled.
        if (TestedDevice().RTData().DriverEnabled)
            TestedDevice().SleepDriver();
        fixture->Step(20);
        fixture->ForgetCommands();
    }

    void actualSpeedIsQuantised_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<uint>("period");
        QTest::addColumn<int>("direction");
        // Each row pairs a request with the label text and the period and direction sent. 70000 is
        // shown as 70588 and 250000 as 252631, while 100 is shown exactly, so the label carries
        // the speed that goes out, not the request.
        QTest::newRow("70000") << 70000 << "Actual speed: 70588" << 67u << 1;
        QTest::newRow("-70000") << -70000 << "Actual speed: -70588" << 67u << 0;
        QTest::newRow("100") << 100 << "Actual speed: 100" << 47999u << 1;
        QTest::newRow("250000") << 250000 << "Actual speed: 252631" << 18u << 1;
    }

    void actualSpeedIsQuantised()
    {
        QFETCH(int, request);
        // Setting the dial makes the slider range plus and minus its value, with a page step of
        // one tenth, here 25000.
        ui->dialMaxStepSpeed->setValue(250000);
        QCOMPARE(ui->hsStepSpeed->maximum(), 250000);
        QCOMPARE(ui->hsStepSpeed->minimum(), -250000);
        QCOMPARE(ui->hsStepSpeed->pageStep(), 25000);
        // Forgotten after the dial change so that sent holds only what the single setValue below
        // produced.
        fixture->ForgetCommands();

        ui->hsStepSpeed->setValue(request);

        QFETCH(QString, shown);
        QCOMPARE(ui->lblPR->text(), shown);
        // lblFrequency echoes the request unchanged, while lblPR shows the quantised speed.
        QCOMPARE(ui->lblFrequency->text(), QString::number(request));
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QCOMPARE(int(sent.size()), 1);
        QFETCH(uint, period);
        QCOMPARE(SpeedOf(sent.back()).period, period);
        QFETCH(int, direction);
        QCOMPARE(SpeedOf(sent.back()).direction, direction);
    }

    void narrowingTheDialClampsTheSpeed()
    {
        ui->dialMaxStepSpeed->setValue(1000);
        ui->hsStepSpeed->setValue(800);
        // The maximum is narrowed in steps of 50 from 1000 down to 100. Once it drops below 800,
        // the slider value follows it down and ends at 100. The last command then carries the
        // period for 100 steps/s.
        for (int maximum = 1000; maximum >= 100; maximum -= 50)
            ui->dialMaxStepSpeed->setValue(maximum);

        QCOMPARE(ui->hsStepSpeed->value(), 100);
        QCOMPARE(ui->lblMaxStepSpeed->text(), QString("100"));
        QCOMPARE(ui->lblFrequency->text(), QString("100"));
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QVERIFY(!sent.empty());
        QCOMPARE(SpeedOf(sent.back()).period, 47999u); // 100 steps/s
        QCOMPARE(SpeedOf(sent.back()).direction, 1);
    }

    void autoStopOnRelease()
    {
        ui->cbAutoStop->setChecked(true);
        // While the slider is held down, setValue moves it without a release; the commands from
        // that move are then forgotten, so only the release is counted.
        ui->hsStepSpeed->setSliderDown(true);
        ui->hsStepSpeed->setValue(-60);
        fixture->ForgetCommands();

        ui->hsStepSpeed->setSliderDown(false);

        // With auto stop on, the release snaps the slider to 0 and sends exactly one stop command,
        // with direction byte 1.
        QCOMPARE(ui->hsStepSpeed->value(), 0);
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(SpeedOf(sent.back()).period, OutputReport::stepPeriodStop);
        QCOMPARE(SpeedOf(sent.back()).direction, 1);
    }

    void stopAlwaysSendsZeroSpeed_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("commands");
        // When the slider is already at 0, the stop button sends one command; when it runs at 40,
        // two are sent. Every command carries the stop period.
        QTest::newRow("already at 0") << 0 << 1;
        QTest::newRow("running") << 40 << 2;
    }

    void stopAlwaysSendsZeroSpeed()
    {
        QFETCH(int, speed);
        ui->hsStepSpeed->setValue(speed);
        fixture->ForgetCommands();

        ui->btnStopStepDir->click();

        QCOMPARE(ui->lblFrequency->text(), QString("0"));
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QFETCH(int, commands);
        QCOMPARE(int(sent.size()), commands);
        for (const auto& command : sent)
            QCOMPARE(SpeedOf(command).period, OutputReport::stepPeriodStop);
    }

    void withoutAutoUpdateOnlySetFrequencySends()
    {
        // With auto update off, neither slider moves nor the stop button send anything, though the
        // frequency label still drops to 0. Only the Set button sends, and it sends one command
        // with the period for 75 steps/s.
        ui->cbAutoUpdate->setChecked(false);
        ui->hsStepSpeed->setValue(50);
        ui->hsStepSpeed->setValue(75);
        ui->btnStopStepDir->click();
        QVERIFY(fixture->Commands(Command::setStepFrequency).empty());
        QCOMPARE(ui->lblFrequency->text(), QString("0"));

        ui->hsStepSpeed->setValue(75);
        ui->btnSetFrequency->click();
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(SpeedOf(sent.back()).period, 63999u);
        QCOMPARE(ui->lblPR->text(), QString("Actual speed: 75"));
    }

    // The hidden dial only labels its value; what goes out is the slider's speed.
    void hiddenDialSendsTheSliderSpeed()
    {
        ui->hsStepSpeed->setValue(40);
        fixture->ForgetCommands();

        // The dial alone sets the frequency label to -75, but the single command it triggers
        // carries the slider's 40 with direction 1, and lblPR keeps showing 40.
        ui->dialStepSpeed->setValue(-75);

        QCOMPARE(ui->lblFrequency->text(), QString("-75"));
        QCOMPARE(ui->lblPR->text(), QString("Actual speed: 40"));
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(SpeedOf(sent[0]).period, 119999u); // 40 steps/s
        QCOMPARE(SpeedOf(sent[0]).direction, 1);
        // Put back to 0 because the fixture, and so this dial, lives for the whole class.
        ui->dialStepSpeed->setValue(0);
    }

    // The motor runs at the slider's speed in the step/dir mode; "Set"
    // stops it and gives the driver back to its external inputs.
    void motorRunsAtTheSliderSpeed()
    {
        // The position is read before the move, so travel is measured from wherever earlier tests
        // left the motor.
        const qint32 start = TestedDevice().RTData().CurrentPosition;
        ui->hsStepSpeed->setValue(-100);
        fixture->Step(1000);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::stepDir);
        QCOMPARE(TestedDevice().RTData().CurrentSpeed, -100);
        const qint32 travelled = TestedDevice().RTData().CurrentPosition - start;
        // The travel is accepted within 2 steps of -100, and the failure message shows the actual
        // value.
        QVERIFY2(qAbs(travelled + 100) <= 2, qPrintable(QString::number(travelled)));

        ui->btnSetDefault->click();
        fixture->Step(30);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::defaultStepDir);
        QCOMPARE(TestedDevice().RTData().CurrentSpeed, 0);
    }

    // The button acts on the enable state of the latest report.
    void runStopFollowsTheReportedEnableState()
    {
        // init put the driver to sleep, so the first click must enable it. The button text changes
        // at once, but the enable state is checked only after 20 fixture steps.
        QVERIFY(!TestedDevice().RTData().DriverEnabled);
        ui->btnRunStop->click();
        QCOMPARE(ui->btnRunStop->text(), QString("Stop"));
        fixture->Step(20);
        QVERIFY(TestedDevice().RTData().DriverEnabled);
        QCOMPARE(TestedDevice().RTData().DriverStatus, 2); // "Driver Active"

        ui->btnRunStop->click();
        QCOMPARE(ui->btnRunStop->text(), QString("Run"));
        fixture->Step(20);
        QVERIFY(!TestedDevice().RTData().DriverEnabled);
        QCOMPARE(TestedDevice().RTData().DriverStatus, 1); // "Driver Disabled (Sleep)"

        // Exactly one enableDriver command is sent per click: enable byte 1 first, then 0.
        const auto sent = fixture->Commands(Command::enableDriver);
        QCOMPARE(int(sent.size()), 2);
        QCOMPARE(int(sent[0].report[OutputReport::enableByte]), 1);
        QCOMPARE(int(sent[1].report[OutputReport::enableByte]), 0);
    }
};

ZORVEK_REGISTER_TEST(StepControlTest)
#include "tst_stepcontrol.moc"
