// The controller without any front end: the rules it applies to what an
// action asks for, and the commands that reach the module, in their order.

#include "device/devicetestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include "config/configurationstore.h"
#include "control/modulecontroller.h"
#include "device/operatorprompt.h"
#include "device/reportlayout.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {
// Stands in for the operator's dialogs, so no test blocks on one. Information and warning titles
// are recorded in call order; every question is answered no. loadedFileSendsItsModeChange checks
// whether anything was told at all.
class SilentPrompt : public OperatorPrompt
{
public:
    // Titles only, in the order told; init clears it so each test sees only its own.
    QStringList told;
    void information(const QString& title, const QString&) override { told << title; }
    void warning(const QString& title, const QString&) override { told << title; }
    bool question(const QString&, const QString&) override { return false; }
};

// Reads four report bytes from position as a little-endian signed value, starting with the highest
// byte. Example: bytes 0x9C, 0xFF, 0xFF, 0xFF build 0xFFFFFF9C, which the cast turns into -100.
// The report must hold position + 3.
std::int32_t LE32(const VirtualModule::ReceivedCommand& command, int position)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | command.report[position + i];
    return std::int32_t(value);
}

using Codes = std::vector<int>;
using Action = std::function<void(ModuleController&)>;
} // namespace

// These declarations let addColumn and QFETCH carry a list of command codes and a MotionStop value
// through the data tables.
Q_DECLARE_METATYPE(Codes)
Q_DECLARE_METATYPE(ModuleController::MotionStop)

namespace QTest {
// On a failed QCOMPARE of two code lists, QTest prints them with this, e.g. Codes{3, 7} as "{3,
// 7}". qstrdup is used because QTest frees the returned buffer with delete[].
template <> char* toString(const Codes& codes)
{
    QStringList list;
    for (int code : codes)
        list << QString::number(code);
    return qstrdup(qPrintable("{" + list.join(", ") + "}"));
}
} // namespace QTest
// Each data row of sequencesReachTheModule carries a lambda that acts on the test's controller.
Q_DECLARE_METATYPE(Action)

class ControllerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceFixture> fixture;
    // Made anew in each init before the fixture, because the fixture is handed this controller's
    // device object.
    std::unique_ptr<ModuleController> controller;
    // Kept across tests; ApplyDefaultConfiguration resets it before each use.
    ConfigurationStore configurations;
    // The module plugged in init; it is cleared of received commands before each test body runs.
    VirtualModule* module = nullptr;
    // Declared after the controller, but cleanup resets the controller first, so the prompt it was
    // given is still alive while the controller goes.
    SilentPrompt prompt;
    // Holds the settings files written by SettingsFileWith; they are removed with the directory.
    QTemporaryDir files;

    Codes Sent() const
    {
        // The real-time stream and the requests of the handshake are not
        // the action's.
        return module->ReceivedCodes();
    }

    // The command with code last sent to the module.
    const VirtualModule::ReceivedCommand* LastSent(int code) const
    {
        // Scans from the newest command, so if one code was sent several times the latest wins. It
        // returns null when none was sent; callers first check Sent(), so they know one is there.
        const auto& received = module->Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->code == code)
                return &*it;
        }
        return nullptr;
    }

    // The built-in entries, "Default configuration" applied: the first
    // whole block, after which a change of mode is sent.
    void ApplyDefaultConfiguration()
    {
        // Fills the store with its built-in entries, built from the current trajectory. The
        // controller must be given the store before entry 0 is applied by index. The commands this
        // sends are then cleared, so a test sees only its own commands.
        configurations.Reset(controller->Trajectory());
        controller->SetConfigurations(&configurations);
        QVERIFY(controller->ApplyConfiguration(0));
        module->ClearReceived();
    }

    // Writes a settings file holding edited copies of the controller's records and returns its
    // path, or an empty string if saving fails. A separate controller holds the edited records
    // just long enough to save them.
    QString
    SettingsFileWith(const std::function<void(DriverSettingsRecord&, TrajectoryData&)>& edit)
    {
        const DriverSettingsRecord keptSettings = controller->Settings();
        const TrajectoryData keptTrajectory = controller->Trajectory();
        DriverSettingsRecord s = keptSettings;
        TrajectoryData t = keptTrajectory;
        edit(s, t);
        const QString path = files.filePath("edited.zvs");
        // Removes any file left by an earlier call, so that a failed save cannot leave an older
        // edit at this path.
        QFile::remove(path);
        ModuleController writer;
        writer.KeepDriverSettings(s);
        writer.KeepTrajectory(t);
        if (!writer.SaveSettingsFile(path))
            return QString();
        // The working records as they were: only the file has the edit.
        controller->KeepDriverSettings(keptSettings);
        controller->KeepTrajectory(keptTrajectory);
        return path;
    }

private slots:
    // The order matters. The fixture makes the controller's device the tested one, one enumeration
    // tick connects the plugged module, and one RX tick takes in the handshake replies. Then the
    // prompt and the received list are emptied, so each test starts from a connected, silent
    // module.
    void init()
    {
        controller = std::make_unique<ModuleController>();
        controller->SetPrompt(&prompt);
        fixture = std::make_unique<DeviceFixture>(&controller->Device());
        module = &DeviceFixture::PlugAndConnect();
        TestedDevice().USBRXTimerHandler(); // the replies of the handshake
        QVERIFY(TestedDevice().IsConnected());
        prompt.told.clear();
        module->ClearReceived();
    }

    // The fixture goes first: its destructor shuts down the device object it was given, and that
    // object belongs to the controller.
    void cleanup()
    {
        fixture.reset();
        controller.reset();
    }

    // One Stop for every mode: the stop that halts what the reported mode moves.
    void stopFollowsTheReportedMode_data()
    {
        using Stop = ModuleController::MotionStop;
        // The default step/dir mode has nothing to stop. Trajectory, BINx and auto run all share
        // the trajectory stop.
        QTest::addColumn<int>("mode");
        QTest::addColumn<Stop>("stop");
        QTest::newRow("default") << int(DriverMode::defaultStepDir) << Stop::none;
        QTest::newRow("step/dir") << int(DriverMode::stepDir) << Stop::stepSpeed;
        QTest::newRow("DC motor") << int(DriverMode::dcMotor) << Stop::pwm;
        QTest::newRow("trajectory") << int(DriverMode::trajectory) << Stop::trajectory;
        QTest::newRow("BINx") << int(DriverMode::binxUpDown) << Stop::trajectory;
        QTest::newRow("auto run") << int(DriverMode::autoRun) << Stop::trajectory;
    }

    void stopFollowsTheReportedMode()
    {
        QFETCH(int, mode);
        QFETCH(ModuleController::MotionStop, stop);
        // The mode is set in what the module reports live. Advancing the clock 20 and one RX tick
        // let the controller decode a real-time report. The decoded mode is checked before the
        // stop is asked for, so a failure shows which step went wrong.
        module->LiveValues().mode = std::uint8_t(mode);
        VirtualBus::AdvanceClock(20);
        TestedDevice().USBRXTimerHandler();
        QCOMPARE(controller->Device().RTData().DriverMode, mode);
        QCOMPARE(controller->StopForReportedMode(), stop);
    }

    // What the position panel's controls hold, whoever sets the block.
    void trajectoryHeldAsThePanelHoldsIt_data()
    {
        // Worked cases. A target of 500000 with the upper limit at 100000 is held at 100000. With
        // the limits crossed (lower 200, upper 100), the upper limit is raised to 200 and target 0
        // to 200. A requested speed is held within plus or minus MaxSpeed. With the direction
        // inverted, 400 becomes -400 and -30000 becomes -10000.
        QTest::addColumn<int>("lower");
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("maxSpeed");
        QTest::addColumn<int>("requested");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<int>("heldTarget");
        QTest::addColumn<int>("heldUpper");
        QTest::addColumn<int>("heldRequested");
        QTest::newRow("within") << -100 << 100 << 50 << 1000 << 500 << false << 50 << 100 << 500;
        QTest::newRow("past the upper limit")
            << -100 << 100000 << 500000 << 1000 << 500 << false << 100000 << 100000 << 500;
        QTest::newRow("below the lower limit")
            << -100 << 100 << -101 << 1000 << 500 << false << -100 << 100 << 500;
        QTest::newRow("limits crossed") << 200 << 100 << 0 << 1000 << 0 << false << 200 << 200 << 0;
        QTest::newRow("speed above MaxSpeed")
            << -100 << 100 << 0 << 10000 << 30000 << false << 0 << 100 << 10000;
        QTest::newRow("speed below -MaxSpeed, inverted")
            << -100 << 100 << 0 << 10000 << -30000 << true << 0 << 100 << -10000;
        QTest::newRow("direction gives the sign")
            << -100 << 100 << 0 << 10000 << 400 << true << 0 << 100 << -400;
    }

    void trajectoryHeldAsThePanelHoldsIt()
    {
        QFETCH(int, lower);
        QFETCH(int, upper);
        QFETCH(int, target);
        QFETCH(int, maxSpeed);
        QFETCH(int, requested);
        QFETCH(bool, invert);
        QFETCH(int, heldTarget);
        QFETCH(int, heldUpper);
        QFETCH(int, heldRequested);
        // With auto update on, EditTrajectory sends the block at once. This lets the test check
        // both the held record and the bytes sent.
        controller->SetAutoUpdatePosition(true);
        TrajectoryData t = controller->Trajectory();
        t.PosLimitLower = lower;
        t.PosLimitUpper = upper;
        t.TargetPosition = target;
        t.MaxSpeed = maxSpeed;
        t.RequestedSpeed = requested;
        t.AutoRunInvertDirection = invert;
        controller->EditTrajectory(t);

        QCOMPARE(controller->Trajectory().TargetPosition, heldTarget);
        QCOMPARE(controller->Trajectory().PosLimitUpper, heldUpper);
        QCOMPARE(controller->Trajectory().RequestedSpeed, heldRequested);
        // Exactly one command: the edited block, and nothing before or after it.
        QCOMPARE(Sent(), Codes{Command::writeTrajectory});
        const auto* sent = LastSent(Command::writeTrajectory);
        QCOMPARE(LE32(*sent, OutputReport::trajTargetPosition), heldTarget);
        QCOMPARE(LE32(*sent, OutputReport::trajRequestedSpeed), heldRequested);
    }

    void sequencesReachTheModule_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Codes>("expected");
        using C = ModuleController;
        // A failing QCOMPARE inside a lambda returns only from the lambda. The failure is still
        // recorded, and the test body goes on to compare the codes sent.
        QTest::newRow("write values") << Action([](C& c) {
            QCOMPARE(c.WriteDriverValues(), ZorvekDRV::ValuesWrite::Written);
        }) << Codes{Command::writeDriverValues, Command::setDriverName, Command::saveDriverValues};
        QTest::newRow("write the name")
            << Action([](C& c) { c.WriteDriverName("Axis 2"); })
            << Codes{Command::writeDriverValues, Command::setDriverName, Command::saveDriverValues};
        // Setting zero with the target elsewhere moves the target to 0 and writes that block
        // before setHome. With the target already at 0, or without auto update, only setHome goes
        // out.
        QTest::newRow("set zero, target elsewhere") << Action([](C& c) {
            c.SetAutoUpdatePosition(true);
            TrajectoryData t = c.Trajectory();
            t.PosLimitLower = -1000;
            t.PosLimitUpper = 1000;
            t.TargetPosition = 500;
            c.KeepTrajectory(t);
            c.SetHome();
            QCOMPARE(c.Trajectory().TargetPosition, 0);
        }) << Codes{Command::writeTrajectory, Command::setHome};
        QTest::newRow("set zero, target at 0") << Action([](C& c) {
            c.SetAutoUpdatePosition(true);
            TrajectoryData t = c.Trajectory();
            t.PosLimitLower = -1000;
            t.PosLimitUpper = 1000;
            t.TargetPosition = 0;
            c.KeepTrajectory(t);
            c.SetHome();
        }) << Codes{Command::setHome};
        QTest::newRow("set zero without auto update") << Action([](C& c) {
            c.SetAutoUpdatePosition(false);
            TrajectoryData t = c.Trajectory();
            t.TargetPosition = 5;
            t.PosLimitUpper = 10;
            c.KeepTrajectory(t);
            c.SetHome();
        }) << Codes{Command::setHome};
        // Leaving auto-run stops the trajectory, then sets home. With auto update on, a trajectory
        // write comes first.
        QTest::newRow("leave auto-run") << Action([](C& c) { c.SetAutoRunMode(false); })
                                        << Codes{Command::stopTrajectory, Command::setHome};
        QTest::newRow("leave auto-run with auto update") << Action([](C& c) {
            c.SetAutoUpdatePosition(true);
            c.SetAutoRunMode(false);
            QVERIFY(!c.Settings().AutoRunMode);
        }) << Codes{Command::writeTrajectory, Command::stopTrajectory, Command::setHome};
        QTest::newRow("into BINx buttons mode with auto update") << Action([](C& c) {
            c.SetAutoUpdatePosition(true);
            c.SetBINxButtonsMode(true);
            QVERIFY(c.Settings().BINxButtonsMode);
        }) << Codes{Command::writeTrajectory};
        QTest::newRow("into DC-motor mode, duties set")
            << Action([](C& c) {
                   c.SetAutoUpdatePWM(true);
                   // Both duties are nonzero, and the row expects two PWM writes before the mode
                   // change, with both duties held at 0 afterwards. In the next row both duties
                   // are 0, and no PWM write goes out.
                   c.KeepPWM(30, -20, 20000);
                   c.SetDCMotorMode(true);
                   QCOMPARE(c.PWM().DutyA, 0);
                   QCOMPARE(c.PWM().DutyB, 0);
                   QVERIFY(c.Settings().PWMMode);
               })
            << Codes{Command::writePWM, Command::writePWM, Command::enableDriver,
                     Command::writeDriverValues};
        QTest::newRow("into DC-motor mode, duties 0") << Action([](C& c) {
            c.SetAutoUpdatePWM(true);
            c.KeepPWM(0, 0, 20000);
            c.SetDCMotorMode(true);
        }) << Codes{Command::enableDriver, Command::writeDriverValues};
        QTest::newRow("out of DC-motor mode without auto update") << Action([](C& c) {
            c.SetAutoUpdatePWM(false);
            c.KeepPWM(10, 0, 20000);
            c.SetDCMotorMode(false);
            QCOMPARE(c.PWM().DutyA, 0);
        }) << Codes{Command::enableDriver, Command::writeDriverValues};
        QTest::newRow("stop PWM") << Action([](C& c) {
            c.KeepPWM(40, 40, 1000);
            c.StopPWM();
        }) << Codes{Command::writePWM};
        QTest::newRow("PWM edit with auto update") << Action([](C& c) {
            c.SetAutoUpdatePWM(true);
            c.EditPWM(10, 20, 1000);
        }) << Codes{Command::writePWM};
        // Without auto update, an edited PWM is only held: nothing is sent.
        QTest::newRow("PWM edit without auto update") << Action([](C& c) {
            c.SetAutoUpdatePWM(false);
            c.EditPWM(10, 20, 1000);
        }) << Codes{};
        QTest::newRow("release step/dir")
            << Action([](C& c) { c.ReleaseStepDir(); }) << Codes{Command::setStepFrequency};
        QTest::newRow("test BIN2")
            << Action([](C& c) { c.TestButton(2); }) << Codes{Command::testButtons};
        QTest::newRow("reset faults")
            << Action([](C& c) { c.ResetFaults(); }) << Codes{Command::resetFaults};
    }

    // Runs the row's action on the connected controller, then compares the full ordered list of
    // codes the module received.
    void sequencesReachTheModule()
    {
        QFETCH(Action, action);
        QFETCH(Codes, expected);
        action(*controller);
        QCOMPARE(Sent(), expected);
    }

    // A whole block loaded from a file sends only what its change of mode
    // asks for, in the window's order.
    void loadedFileSendsItsModeChange_data()
    {
        // The file always has auto-run off. Its other mode flag comes from the row, so the
        // commands sent depend only on what changes. The expected order is: stop the trajectory
        // and set home, then write PWM if a duty was set, then enable the driver and write the
        // values.
        QTest::addColumn<bool>("autoRunBefore");
        QTest::addColumn<bool>("dcMotorInFile");
        QTest::addColumn<int>("dutyBefore");
        QTest::addColumn<Codes>("expected");
        QTest::newRow("same mode") << false << false << 0 << Codes{};
        QTest::newRow("into DC-motor mode")
            << false << true << 0 << Codes{Command::enableDriver, Command::writeDriverValues};
        QTest::newRow("into DC-motor mode, a duty set")
            << false << true << 25
            << Codes{Command::writePWM, Command::enableDriver, Command::writeDriverValues};
        QTest::newRow("auto-run off")
            << true << false << 0 << Codes{Command::stopTrajectory, Command::setHome};
        QTest::newRow("auto-run off into DC-motor mode")
            << true << true << 0
            << Codes{Command::stopTrajectory, Command::setHome, Command::enableDriver,
                     Command::writeDriverValues};
    }

    void loadedFileSendsItsModeChange()
    {
        QFETCH(bool, autoRunBefore);
        QFETCH(bool, dcMotorInFile);
        QFETCH(int, dutyBefore);
        QFETCH(Codes, expected);
        // A block is applied first so that the file is not the first one taken in;
        // firstBlockChangesNoMode shows that a first block changes no mode.
        ApplyDefaultConfiguration();
        controller->SetAutoUpdatePWM(true);
        controller->KeepPWM(dutyBefore, 0, 20000);
        DriverSettingsRecord s = controller->Settings();
        s.AutoRunMode = autoRunBefore;
        controller->KeepDriverSettings(s);
        const QString path = SettingsFileWith([&](DriverSettingsRecord& f, TrajectoryData&) {
            f.AutoRunMode = false;
            f.PWMMode = dcMotorInFile;
            f.DriverName = "From file";
        });
        QVERIFY(!path.isEmpty());
        // Whatever preparing the file and the records sent is dropped, so that only the load's
        // commands are compared.
        module->ClearReceived();

        QVERIFY(controller->LoadSettingsFile(path));
        QCOMPARE(Sent(), expected);
        QCOMPARE(controller->Settings().PWMMode, dcMotorInFile);
        QCOMPARE(controller->Settings().DriverName, QString("From file"));
        // The prompt is told something exactly when the file brings DC-motor mode.
        QCOMPARE(prompt.told.isEmpty(), !dcMotorInFile);
    }

    // The first block a controller takes in (the module's own values, a
    // first file) is where it starts from: it changes no mode.
    void firstBlockChangesNoMode()
    {
        // The tested device is shut down so that the module is free. The fresh controller connects
        // with one enumeration tick but no RX tick, so it has taken in no reply. Its load
        // therefore sets DC-motor mode without sending anything to the module.
        const QString path =
            SettingsFileWith([](DriverSettingsRecord& f, TrajectoryData&) { f.PWMMode = true; });
        // Another controller on the module, before it has taken in a reply.
        TestedDevice().Shutdown();
        ModuleController fresh;
        fresh.Device().USBEnumTimerHandler();
        QVERIFY(fresh.Device().IsConnected());
        module->ClearReceived();
        QVERIFY(fresh.LoadSettingsFile(path));
        QVERIFY(fresh.Settings().PWMMode);
        QCOMPARE(Sent(), Codes{});
    }

    // Values read from the module are held as the panel shows them: a
    // reserved list code is "not set", and the difference from the module's
    // values is told.
    void readValuesAreHeldAsShown()
    {
        // Clears the four bits from bit 3 and puts 12 there. Example: a register of 0x0000 becomes
        // 0x0060.
        auto& ctrl = module->Configuration().storedDriverValues.registers[0];
        ctrl = std::uint16_t((ctrl & ~(0xF << 3)) | (12 << 3)); // step mode 12 is reserved
        // The edited configuration reaches the module only through a new plug. The test unplugs,
        // lets an RX tick see the loss, plugs in a module built from the edited configuration, and
        // takes in its handshake. module is then pointed at the new module.
        VirtualBus::Unplug(*module);
        TestedDevice().USBRXTimerHandler();
        module = &DeviceFixture::PlugAndConnect(module->Configuration());
        TestedDevice().USBRXTimerHandler();
        // The spy is made before the read, so the reply's signal is not missed.
        QSignalSpy received(controller.get(), &ModuleController::driverValuesReceived);

        controller->ReadDriverValues();
        // Advancing the clock 10 and one RX tick deliver the module's reply to the read request.
        VirtualBus::AdvanceClock(10);
        TestedDevice().USBRXTimerHandler();

        QVERIFY(received.count() >= 1);
        QVERIFY(controller->HasReported());
        // The reported record keeps the module's raw 12, while the working record holds -1,
        // meaning "not set". They differ, so DiffersFromModule is true and the log names the
        // field.
        QCOMPARE(controller->Reported().StepMode, 12);
        QCOMPARE(controller->Settings().StepMode, -1);
        QVERIFY(controller->DiffersFromModule());
        QVERIFY(DeviceFixture::LogLines().join('\n').contains("StepMode"));
    }

    void stepSpeedFollowsTheStepControl_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("produced");
        QTest::newRow("step/dir") << "" << 1000 << false << "" << 1000;
        QTest::newRow("reverse") << "" << -1000 << false << "" << -1000;
        // The step clock's nearest speed to the range's end.
        const int fastest = int(ModuleClock::stepClockHz /
                                (ModuleClock::stepClockHz / ModuleController::stepSpeedMaximum));
        QTest::newRow("past the range") << "" << 4800000 << false << "" << fastest;
        QTest::newRow("DC-motor") << "dc" << 1000 << true
                                  << "the \"Step control\" tab is disabled in DC-motor mode" << 0;
        QTest::newRow("auto-run") << "auto" << 1000 << true
                                  << "the \"Step control\" tab is disabled in auto-run mode" << 0;
        // The row asks for 0 and is still refused: the mode is checked before the value.
        QTest::newRow("BINx buttons")
            << "binx" << 0 << true << "the \"Step control\" tab is disabled in BINx buttons mode"
            << 0;
    }

    void stepSpeedFollowsTheStepControl()
    {
        QFETCH(QString, mode);
        QFETCH(int, asked);
        QFETCH(bool, refused);
        QFETCH(QString, reason);
        QFETCH(int, produced);
        DriverSettingsRecord s = controller->Settings();
        // An empty mode leaves all three flags false, which is plain step/dir control.
        s.PWMMode = mode == "dc";
        s.AutoRunMode = mode == "auto";
        s.BINxButtonsMode = mode == "binx";
        controller->KeepDriverSettings(s);

        const ModuleController::StepSpeed result = controller->SetStepSpeed(asked);
        QCOMPARE(result.refused, refused);
        QCOMPARE(result.reason, reason);
        QCOMPARE(result.produced, produced);
        // A refused speed sends nothing; an accepted one sends one step-frequency command.
        QCOMPARE(Sent(), refused ? Codes{} : Codes{Command::setStepFrequency});
    }

    // The rules of the setup panel hold for values set without it.
    void driverValuesHeldAsTheBoxesHoldThem()
    {
        // Each value breaks a rule of the setup panel. The current is held at the limit's maximum,
        // and the mixed decay time is capped at the fixed off time of 2.0. The test also checks
        // that TDECAY equals TOFF and that the 1.0 blanking time is held as 49 in TBLANK.
        DriverSettingsRecord s = controller->Settings();
        s.FullScaleCurrent = 9.87; // above the normal maximum
        s.FixedOffTime = 2.0;
        s.MixedDecayTime = 10.0; // longer than the fixed off time
        s.BlankingTime = 1.0;
        controller->EditDriverSettings(s);
        QCOMPARE(controller->Settings().FullScaleCurrent, controller->Limits().FullScaleCurrentMax);
        QCOMPARE(controller->Settings().MixedDecayTime, 2.0);
        QCOMPARE(controller->Settings().TDECAY, controller->Settings().TOFF);
        QCOMPARE(controller->Settings().TBLANK, 49);
        QCOMPARE(Sent(), Codes{}); // auto apply is off
        // With auto apply on, the same edit sends one value write.
        controller->SetAutoApply(true);
        controller->EditDriverSettings(s);
        QCOMPARE(Sent(), Codes{Command::writeDriverValues});
    }
};

ZORVEK_REGISTER_TEST(ControllerTest)
#include "tst_controller.moc"
