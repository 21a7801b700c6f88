/*
 * Drives the main window's "Auto control" tab against a virtual module owned by one MotionFixture
 * that lives for the whole case, so module state carries from test to test. Before each test, init
 * puts the panel back to its start-up values, zeroes the device's step frequency, sets home, steps
 * the fixture and forgets the recorded commands, so a test sees only the commands its own actions
 * cause. Each test changes widgets, then checks three places that must agree: the widgets, the
 * TestedDevice trajectory block and the decoded writeTrajectory commands. ConnectionPeek counts
 * signal connections, which lets one test catch links that nested refreshes duplicated.
 */
#include "config/configurationstore.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "motionfixture.h"
#include "settingsfiledialogs.h"
#include "testeddevice.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QKeyEvent>
#include <QSettings>
#include <QTest>

namespace {
// CommandLE32 gives the field unsigned; the cast reads it back signed, so a target below zero
// compares as negative, for example -1000 rather than its 32-bit unsigned form.
std::int32_t TargetOf(const VirtualModule::ReceivedCommand& command)
{
    return std::int32_t(CommandLE32(command, OutputReport::trajTargetPosition));
}

// Read signed for the same reason: with direction inverted the block carries -1000, and only this
// cast lets it compare equal to -1000.
std::int32_t RequestedSpeedOf(const VirtualModule::ReceivedCommand& command)
{
    return std::int32_t(CommandLE32(command, OutputReport::trajRequestedSpeed));
}

// How many connections a signal has. QObject keeps the count protected;
// named through a subclass, its member pointer reads the count of any object
// (a cast to the subclass would claim a type the sender does not have).
struct ConnectionPeek : QObject
{
    // The signal string must have the form SIGNAL() produces, as in the fanIn table below.
    static int Count(const QObject* sender, const char* signal)
    {
        return (sender->*(&ConnectionPeek::receivers))(signal);
    }
};

void PressKey(QWidget* window, int key)
{
    // No release event follows. sendEvent delivers the event synchronously, so the window's key
    // handling has already run when the caller checks the recorded commands.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
}
} // namespace

// The "Auto control" tab against a connected virtual module: the refresh,
// its limits, the navigation buttons, the speed page, and the motor that
// follows the trajectory block.
class PositionControlTest : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and destroyed in cleanupTestCase; every test in the case shares it,
    // and with it the module's position and stored configurations.
    std::unique_ptr<MotionFixture> fixture;
    // Borrowed from the fixture's window; valid only while the fixture lives.
    Ui::MainWindow* ui = nullptr;

    // Only the writeTrajectory commands recorded since the last ForgetCommands, oldest first.
    std::vector<VirtualModule::ReceivedCommand> Trajectories() const
    {
        return fixture->Commands(Command::writeTrajectory);
    }

private slots:
    // Start must succeed before ui is read. The comparisons below are the defaults that every
    // later init restores; the slider's maximum follows the upper limit of 100000.
    void initTestCase()
    {
        fixture = std::make_unique<MotionFixture>();
        QVERIFY(fixture->Start());
        ui = fixture->Window().ui;
        // The start-up refresh took the form's values into the block.
        const TrajectoryData& traj = TestedDevice().Trajectory();
        QCOMPARE(traj.TargetPosition, 0);
        QCOMPARE(traj.MaxSpeed, 10000);
        QCOMPARE(traj.MaxAccel, 2000);
        QCOMPARE(traj.MaxDecel, 2000);
        QCOMPARE(traj.PosLimitUpper, 100000);
        QCOMPARE(traj.PosLimitLower, 0);
        QCOMPARE(traj.BIN1Steps, -1000);
        QCOMPARE(traj.BIN2Steps, 1000);
        QCOMPARE(ui->vsFinPos->maximum(), 100000);
        QCOMPARE(ui->lblAutoRunActualSpeed->text(), QString("AcSp: 0"));
    }

    void cleanupTestCase() { fixture.reset(); }

    // The panel's start-up values, the motor standing at home.
    void init()
    {
        ui->cbAutoUpdatePos->setChecked(true);
        ui->cbEnableAutoRunPosCtrl->setChecked(false);
        ui->cbEnableBINxButtonsPosCtrl->setChecked(false);
        ui->cbInvDirection->setChecked(false);
        // Lower first: the upper box cannot go below the lower limit.
        ui->sbPosLimitLower->setValue(0);
        ui->sbPosLimitUpper->setValue(100000);
        ui->sbVmax->setValue(10000);
        ui->sbAccel->setValue(2000);
        ui->sbDecel->setValue(2000);
        ui->sbSmallInc->setValue(1000);
        ui->sbLargeInc->setValue(5000);
        ui->sbReqSpeed->setValue(0);
        ui->sbFinPos->setValue(0);
        // Standing still at home, every test's moves and BIN steps start from position 0.
        TestedDevice().SetStepFrequency(0);
        TestedDevice().SetHome();
        // Lets the module take in the setup's commands before they are forgotten, so none of them
        // lands in a test's counts.
        fixture->Step(20);
        fixture->ForgetCommands();
    }

    // With init's increments (small 1000, large 5000): 99500 + 5000 and 99500 + 1000 both stop at
    // the upper limit 100000, 3000 - 5000 = -2000 stops at the lower limit 0, and the other two
    // rows stay inside the limits.
    void navigationStopsAtTheLimits_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        QTest::newRow(">> at 99500") << "btnLargInc" << 99500 << 100000;
        QTest::newRow("> at 99500") << "btnSmallInc" << 99500 << 100000;
        QTest::newRow(">> at 1000") << "btnLargInc" << 1000 << 6000;
        QTest::newRow("<< at 3000") << "btnLargDec" << 3000 << 0;
        QTest::newRow("< at 2500") << "btnSmallDec" << 2500 << 1500;
    }

    void navigationStopsAtTheLimits()
    {
        QFETCH(int, expected);
        QFETCH(int, start);
        ui->sbFinPos->setValue(start);
        // Setting the start value already sent a block; forgetting it leaves only the button's
        // send for sent.back().
        fixture->ForgetCommands();

        QFETCH(QString, button);
        // Buttons are looked up by object name so that one data table can cover all four
        // directions.
        fixture->Window().findChild<QPushButton*>(button)->click();

        QCOMPARE(ui->sbFinPos->value(), expected);
        QCOMPARE(ui->vsFinPos->value(), expected);
        QCOMPARE(TestedDevice().Trajectory().TargetPosition, expected);
        const auto sent = Trajectories();
        QVERIFY(!sent.empty());
        QCOMPARE(TargetOf(sent.back()), expected);
    }

    // Raising the lower limit above the target pulls the target up with it. An upper limit asked
    // below the lower one stays at the lower limit, and the target's maximum follows. init's
    // lower-first order restores both.
    void limitsHoldEachOther()
    {
        ui->sbFinPos->setValue(500);
        ui->sbPosLimitLower->setValue(2000);

        QCOMPARE(ui->sbFinPos->value(), 2000);
        QCOMPARE(TestedDevice().Trajectory().TargetPosition, 2000);
        QCOMPARE(ui->vsFinPos->minimum(), 2000);
        QCOMPARE(TargetOf(Trajectories().back()), 2000);

        ui->sbPosLimitUpper->setValue(1000);
        QCOMPARE(ui->sbPosLimitUpper->value(), 2000);
        QCOMPARE(TestedDevice().Trajectory().PosLimitUpper, 2000);
        QCOMPARE(ui->sbFinPos->maximum(), 2000);
    }

    // The block and the sent command carry the speed signed by the direction; the slider and spin
    // box keep the magnitude the user entered.
    void invertDirectionSignsOnlyTheBlock()
    {
        ui->sbReqSpeed->setValue(1000);
        fixture->ForgetCommands();

        ui->cbInvDirection->setChecked(true);

        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, -1000);
        QCOMPARE(ui->lblAutoRunActualSpeed->text(), QString("AcSp: -1000"));
        QCOMPARE(ui->hsReqSpeed->value(), 1000);
        QCOMPARE(ui->sbReqSpeed->value(), 1000);
        const auto sent = Trajectories();
        QVERIFY(!sent.empty());
        QCOMPARE(RequestedSpeedOf(sent.back()), -1000);
        QVERIFY(sent.back().report[OutputReport::trajSwitchFlags] &
                OutputReport::trajSwitchInvertDirection);
    }

    // The label shows the speed actually reached, which can differ from the request: 70000 shows
    // 70588, a request above the step clock shows 0, and a request above the max speed is cut to
    // it (70000 with max 10000 shows 10000).
    void speedPageFollowsMaxSpeed_data()
    {
        QTest::addColumn<int>("maxSpeed");
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("label");
        QTest::newRow("70000") << 100000 << 70000 << "AcSp: 70588";
        QTest::newRow("100000") << 100000 << 100000 << "AcSp: 100000";
        QTest::newRow("4800000") << 6000000 << 4800000 << "AcSp: 4800000";
        QTest::newRow("above the step clock") << 6000000 << 5000000 << "AcSp: 0";
        QTest::newRow("clamped to max speed") << 10000 << 70000 << "AcSp: 10000";
    }

    // Max speed sets the range of both speed controls and a slider step of one twentieth, for
    // example 100000 gives 5000 and 10000 gives 500; the block follows the spin box after any
    // clamping.
    void speedPageFollowsMaxSpeed()
    {
        QFETCH(int, maxSpeed);
        ui->sbVmax->setValue(maxSpeed);
        QFETCH(int, request);
        ui->sbReqSpeed->setValue(request);

        QFETCH(QString, label);
        QCOMPARE(ui->lblAutoRunActualSpeed->text(), label);
        QCOMPARE(ui->hsReqSpeed->maximum(), maxSpeed);
        QCOMPARE(ui->sbReqSpeed->maximum(), maxSpeed);
        QCOMPARE(ui->hsReqSpeed->singleStep(), maxSpeed / 20);
        QCOMPARE(ui->hsReqSpeed->value(), ui->sbReqSpeed->value());
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, ui->sbReqSpeed->value());
    }

    // With auto update off, none of these edits sends anything; Send data then sends the whole
    // form in one command. The target is 0 + 5000 from the large increment, and with the end
    // switch disabled the switch flags hold only the NC-type bit.
    void withoutAutoUpdateOnlySendDataSends()
    {
        ui->cbAutoUpdatePos->setChecked(false);
        ui->sbVmax->setValue(8000);
        ui->sbAccel->setValue(1500);
        ui->btnLargInc->click();
        ui->cbEnableEndSwitch->setChecked(false);
        ui->sbReqSpeed->setValue(300);
        QVERIFY(Trajectories().empty());

        ui->btnWriteTraj->click();

        const auto sent = Trajectories();
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(TargetOf(sent[0]), 5000);
        QCOMPARE(CommandLE32(sent[0], OutputReport::trajMaxSpeed), 8000u);
        QCOMPARE(CommandLE32(sent[0], OutputReport::trajMaxAccel), 1500u);
        QCOMPARE(RequestedSpeedOf(sent[0]), 300);
        QCOMPARE(int(sent[0].report[OutputReport::trajSwitchFlags]),
                 int(OutputReport::trajSwitchNCType));
        // init does not reset the end-switch box, so it is restored here for the tests that
        // follow.
        ui->cbEnableEndSwitch->setChecked(true);
    }

    // Set zero sends the zeroed target before setHome, so the block never holds the old target of
    // 3000 against the new home.
    void setZeroSendsTheTargetThenHome()
    {
        ui->sbFinPos->setValue(3000);
        fixture->ForgetCommands();

        ui->btnZeroCurPos->click();

        QCOMPARE(fixture->Codes(), (std::vector<int>{Command::writeTrajectory, Command::setHome}));
        QCOMPARE(TargetOf(Trajectories().back()), 0);
        QCOMPARE(ui->sbFinPos->value(), 0);
    }

    // Enabling auto-run on this tab mirrors it into the driver setup's checkbox and settings; 1000
    // fixture steps bring the motor up to the requested 1000.
    void autoRunOffStopsAndSetsHome()
    {
        ui->sbReqSpeed->setValue(1000);
        ui->cbEnableAutoRunPosCtrl->setChecked(true);
        QVERIFY(ui->cbEnableAutoRun->isChecked());
        QVERIFY(TestedDevice().DriverSettings().AutoRunMode);
        fixture->Step(1000);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::autoRun);
        QCOMPARE(TestedDevice().RTData().CurrentSpeed, 1000);
        fixture->ForgetCommands();

        ui->cbEnableAutoRunPosCtrl->setChecked(false);

        // The fan-in refresh sends the block first, then the toggle stops and sets home.
        QCOMPARE(fixture->Codes(), (std::vector<int>{Command::writeTrajectory,
                                                     Command::stopTrajectory, Command::setHome}));
        // The block sent on the way out has no mode flags left set.
        QCOMPARE(int(Trajectories().back().report[OutputReport::trajModeFlags]), 0);
        QVERIFY(!ui->cbEnableAutoRun->isChecked());
    }

    // BINx mode mirrors both ways between this tab and the driver setup, and it also sets the mode
    // flags of the block sent.
    void binxToggleMirrorsIntoDriverSetup()
    {
        ui->cbEnableBINxButtonsPosCtrl->setChecked(true);
        QVERIFY(ui->cbEnableBINxUpDown->isChecked());
        QVERIFY(TestedDevice().DriverSettings().BINxButtonsMode);
        QCOMPARE(int(Trajectories().back().report[OutputReport::trajModeFlags]),
                 int(OutputReport::trajModeBINxButtons));
        ui->cbEnableBINxButtonsPosCtrl->setChecked(false);
        QVERIFY(!ui->cbEnableBINxUpDown->isChecked());
    }

    // In BINx mode the test buttons stand in for the module's BIN inputs.
    void testBin1MovesByItsSteps()
    {
        ui->cbEnableBINxButtonsPosCtrl->setChecked(true);
        ui->btnTestBIN1->setEnabled(true); // as the constraint check does in BINx mode
        fixture->Step(20);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::binxUpDown);
        fixture->ForgetCommands();

        ui->btnTestBIN1->click();

        const auto sent = fixture->Commands(Command::testButtons);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(int(sent[0].report[OutputReport::buttonNumber]), 1);
        QVERIFY(ui->pteLog->toPlainText().endsWith("Testing buttons..."));
        // BIN1Steps is -1000 from the start-up defaults, so one press moves from home to -1000.
        fixture->Step(3000);
        QCOMPARE(TestedDevice().RTData().CurrentPosition, -1000);

        // The module's own BIN2 input does the same with BIN2's steps.
        fixture->Module().LiveValues().SetInput(InputReport::pinBIN2, true);
        fixture->Step(3000);
        fixture->Module().LiveValues().SetInput(InputReport::pinBIN2, false);
        // BIN2Steps is +1000, which brings the motor from -1000 back to 0; the module stays in
        // BINx mode throughout.
        QCOMPARE(TestedDevice().RTData().CurrentPosition, 0);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::binxUpDown);
    }

    // However often nested refreshes resumed the fan-in, one change of a
    // control refreshes, and sends, once.
    void fanInStaysSingleAfterNestedRefreshes_data()
    {
        QTest::addColumn<QString>("nesting");
        QTest::newRow("requested speed") << "sbReqSpeed";
        QTest::newRow("max speed clamps the speed page") << "sbVmax";
        QTest::newRow("lower limit clamps the target") << "sbPosLimitLower";
    }

    // Each row triggers one nested refresh: a requested speed alone, a max speed that clamps the
    // speed page, or a lower limit that clamps the target.
    void fanInStaysSingleAfterNestedRefreshes()
    {
        QFETCH(QString, nesting);
        struct Link
        {
            QObject* sender;
            const char* signal;
        };
        const Link fanIn[] = {
            {ui->vsFinPos, SIGNAL(valueChanged(int))},
            {ui->sbFinPos, SIGNAL(valueChanged(int))},
            {ui->sbVmax, SIGNAL(valueChanged(int))},
            {ui->sbAccel, SIGNAL(valueChanged(int))},
            {ui->sbDecel, SIGNAL(valueChanged(int))},
            {ui->cbEnableEndSwitch, SIGNAL(stateChanged(int))},
            {ui->cbNCTypeEndSwitch, SIGNAL(stateChanged(int))},
            {ui->cbEnableBINxButtonsPosCtrl, SIGNAL(stateChanged(int))},
            {ui->cbEnableAutoRunPosCtrl, SIGNAL(stateChanged(int))},
            {ui->sbBIN1Steps, SIGNAL(valueChanged(int))},
            {ui->sbBIN2Steps, SIGNAL(valueChanged(int))},
            {ui->sbSmallInc, SIGNAL(valueChanged(int))},
            {ui->sbLargeInc, SIGNAL(valueChanged(int))},
            {ui->cbInvDirection, SIGNAL(stateChanged(int))},
            {ui->hsReqSpeed, SIGNAL(valueChanged(int))},
        };
        // A refresh without nesting leaves each sender with its one link.
        ui->btnSmallInc->click();
        // Baseline counts, index-aligned with fanIn for the comparison loop below.
        std::vector<int> single;
        for (const Link& link : fanIn)
            single.push_back(ConnectionPeek::Count(link.sender, link.signal));

        ui->sbReqSpeed->setValue(5000);
        ui->sbFinPos->setValue(1000);
        if (nesting == "sbVmax")
            ui->sbVmax->setValue(3000);
        else if (nesting == "sbPosLimitLower")
            ui->sbPosLimitLower->setValue(2000);
        // An extra link on any sender would show here as a count above its baseline.
        for (size_t i = 0; i < single.size(); ++i)
            QCOMPARE(ConnectionPeek::Count(fanIn[i].sender, fanIn[i].signal), single[i]);
        fixture->ForgetCommands();

        // Forgetting after each box makes every iteration count only its own sends, so each must
        // be exactly one.
        for (QSpinBox* box : {ui->sbAccel, ui->sbDecel, ui->sbSmallInc, ui->sbBIN1Steps}) {
            box->setValue(box->value() + 1);
            QCOMPARE(int(Trajectories().size()), 1);
            fixture->ForgetCommands();
        }
        ui->cbNCTypeEndSwitch->setChecked(false);
        QCOMPARE(int(Trajectories().size()), 1);
        // Restores the NC-type box, which init does not reset.
        ui->cbNCTypeEndSwitch->setChecked(true);
    }

    // A configuration whose limits lie wholly above the shown ones comes
    // back with both of them, and the target stays inside.
    void storedLimitsAboveTheShownOnesAreKept()
    {
        // Upper first, the reverse of init's order, so the lower box is never asked to rise above
        // the upper one.
        ui->sbPosLimitUpper->setValue(300000);
        ui->sbPosLimitLower->setValue(200000);
        // A driver setup change stores the panel as "Custom settings".
        ui->sbTempLimit->setValue(ui->sbTempLimit->value() - 1);
        // Index 0 is the default entry checked below, so the custom entry must sit after it.
        const int custom = ui->cbConfigurations->findText("Custom settings");
        QVERIFY(custom > 0);
        ui->cbConfigurations->setCurrentIndex(0);
        QCOMPARE(ui->sbPosLimitLower->value(), 0);
        QCOMPARE(ui->sbPosLimitUpper->value(), 100000);

        // Reloading custom restores both limits, and the target's range moves with the lower
        // limit; the target is held at 200000, so the small increment sends 201000.
        ui->cbConfigurations->setCurrentIndex(custom);

        QCOMPARE(ui->sbPosLimitLower->value(), 200000);
        QCOMPARE(ui->sbPosLimitUpper->value(), 300000);
        QCOMPARE(ui->sbFinPos->minimum(), 200000);
        QCOMPARE(ui->vsFinPos->minimum(), 200000);
        fixture->ForgetCommands();
        ui->btnSmallInc->click();
        QCOMPARE(TestedDevice().Trajectory().PosLimitLower, 200000);
        QCOMPARE(TargetOf(Trajectories().back()), 201000);
        // Back to the default entry, so later tests see limits of 0 and 100000 again.
        ui->cbConfigurations->setCurrentIndex(0);
    }

    // After a block load the block holds what the speed page shows: a
    // requested speed above the loaded MaxSpeed comes down to it, goes out
    // so with the next edit and is saved so.
    void blockLoadKeepsTheRequestedSpeedWithinMaxSpeed_data()
    {
        QTest::addColumn<QString>("load");
        QTest::addColumn<int>("maxSpeed");
        QTest::addColumn<int>("held"); // signed by the direction
        QTest::newRow("Read values from driver") << "module" << 10000 << 10000;
        QTest::newRow("file with MaxSpeed only") << "file" << 5000 << 5000;
        QTest::newRow("configuration, inverted") << "entry" << 8000 << -8000;
    }

    // Starting from a max speed of 50000 and a request of 30000, each load brings a smaller
    // MaxSpeed. The request must come down to it on the speed page, stay signed in the block, go
    // out with the next edit and be saved with that sign.
    void blockLoadKeepsTheRequestedSpeedWithinMaxSpeed()
    {
        QFETCH(QString, load);
        QFETCH(int, maxSpeed);
        QFETCH(int, held);
        // The directory is created relative to the working directory; both paths are made absolute
        // so the dialog hooks return full file names.
        QDir().mkpath("files");
        const QString file = QDir("files").absoluteFilePath("speed.zvs");
        const QString saved = QDir("files").absoluteFilePath("saved.zvs");
        // Configuration entry 1 is saved here and put back at the end, since the "entry" row
        // overwrites it.
        const TrajectoryData storedBefore = fixture->Configurations().Block(1);
        ui->sbVmax->setValue(50000);
        ui->sbReqSpeed->setValue(30000);
        QCOMPARE(ui->hsReqSpeed->value(), 30000);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, 30000);

        if (load == "module") {
            QCOMPARE(fixture->Module().Configuration().storedOtherSettings.maxSpeed, maxSpeed);
            ui->btnReadDrvValues->click();
            // Gives the module time to answer the read before the panel is checked.
            fixture->Step(100);
        } else if (load == "file") {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write("[TrajectorySettings]\nMaxSpeed=" + QByteArray::number(maxSpeed) + "\n");
            text.close();
            // The open-file hook returns the prepared file instead of showing a dialog.
            SettingsFileDialogs::askOpenFileName = [file](QWidget*, const QString&, const QString&,
                                                          const QString&) { return file; };
            ui->pbLoadSettings->click();
        } else {
            // The entry copies the current block with a negative request and the invert flag, so
            // the panel shows 8000 while the block holds -8000.
            TrajectoryData stored = TestedDevice().Trajectory();
            stored.MaxSpeed = maxSpeed;
            stored.RequestedSpeed = -30000;
            stored.AutoRunInvertDirection = true;
            fixture->Configurations().SetBlock(1, stored);
            ui->cbConfigurations->setCurrentIndex(1);
        }

        QCOMPARE(ui->sbVmax->value(), maxSpeed);
        QCOMPARE(ui->hsReqSpeed->value(), maxSpeed);
        QCOMPARE(ui->sbReqSpeed->value(), maxSpeed);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, held);
        QCOMPARE(ui->lblAutoRunActualSpeed->text(), "AcSp: " + QString::number(held));

        fixture->ForgetCommands();
        // Any edit sends the block; accel is used because it touches neither speed value.
        ui->sbAccel->setValue(ui->sbAccel->value() + 100);
        const auto sent = Trajectories();
        QVERIFY(!sent.empty());
        QCOMPARE(CommandLE32(sent.back(), OutputReport::trajMaxSpeed), quint32(maxSpeed));
        QCOMPARE(RequestedSpeedOf(sent.back()), held);

        SettingsFileDialogs::askSaveFileName = [saved](QWidget*, const QString&, const QString&,
                                                       const QString&) { return saved; };
        ui->pbSaveSettings->click();
        QSettings written(saved, QSettings::IniFormat);
        QCOMPARE(written.value("TrajectorySettings/MaxSpeed").toInt(), maxSpeed);
        QCOMPARE(written.value("TrajectorySettings/RequestedSpeed").toInt(), held);

        fixture->Configurations().SetBlock(1, storedBefore);
        ui->cbConfigurations->setCurrentIndex(0);
    }

    // Escape stops a running trajectory and nothing else.
    void escapeStopsOnlyATrajectory()
    {
        // Standing still, Escape sends no stop.
        PressKey(&fixture->Window(), Qt::Key_Escape);
        QVERIFY(fixture->Commands(Command::stopTrajectory).empty());

        ui->sbFinPos->setValue(5000);
        fixture->Step(500);
        // The target change alone started the move, since init leaves auto update on.
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::trajectory);
        PressKey(&fixture->Window(), Qt::Key_Escape);
        QCOMPARE(int(fixture->Commands(Command::stopTrajectory).size()), 1);
        QVERIFY(ui->pteLog->toPlainText().endsWith("Stop trajectory..."));
    }

    // The default profile (10000 steps/s, 2000 steps/s^2 both ways) takes
    // a little over 3 s to 5000 steps.
    void moveArrivesAtItsTarget()
    {
        ui->sbFinPos->setValue(5000);
        fixture->Step(1000);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::trajectory);
        QVERIFY(TestedDevice().RTData().CurrentSpeed > 0);
        QVERIFY(TestedDevice().RTData().CurrentPosition > 0);

        fixture->Step(3000);
        QCOMPARE(TestedDevice().RTData().CurrentPosition, 5000);
        QCOMPARE(TestedDevice().RTData().CurrentSpeed, 0);
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::defaultStepDir);
    }

    // A stop mid-move decelerates: the motor ends past where the stop was pressed but short of the
    // 5000 target. On failure the message carries the position reached.
    void stopDuringAMoveStopsShort()
    {
        ui->sbFinPos->setValue(5000);
        fixture->Step(1000);
        const qint32 atStop = TestedDevice().RTData().CurrentPosition;

        ui->btnStopTraj->click();
        fixture->Step(3000);

        QCOMPARE(TestedDevice().RTData().CurrentSpeed, 0);
        QVERIFY(TestedDevice().RTData().CurrentPosition > atStop);
        QVERIFY2(TestedDevice().RTData().CurrentPosition < 5000,
                 qPrintable(QString::number(TestedDevice().RTData().CurrentPosition)));
        QCOMPARE(TestedDevice().RTData().DriverMode, DriverMode::defaultStepDir);
        QVERIFY(ui->pteLog->toPlainText().endsWith("Stop trajectory..."));
    }
};

ZORVEK_REGISTER_TEST(PositionControlTest)
#include "tst_positioncontrol.moc"
