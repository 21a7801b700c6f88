/*
 * Exercises the bench window's controls and checks that their effects reach the application
 * through the unchanged device code: the log pane, the window title, the real-time data, the fault
 * pane and the device info. Each test gets a fresh SimAppFixture with one module on the manual
 * clock. Steps follow a fixed order: connect with one enumeration tick, act on a bench widget,
 * then call Tick so module time passes and the receive handler takes in the new report. Dialogs
 * raised by the firmware check are answered by a ModalAnswerer that lives for the connect that
 * raises them.
 */
#include "device/productinfo.h"
#include "device/zorvekdrv.h"
#include "modalanswerer.h"
#include "simapptestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>

// What a person does on the bench reaches the application through the
// virtual module and the unchanged device code.
class BenchActionsTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test function, so no module state, clock time or bench setting carries
    // over from one test to the next.
    std::unique_ptr<SimAppFixture> sim;

private slots:
    // Resets the virtual bus, turns on the manual clock and plugs one module at startVolts before
    // the window and bench are built.
    void init() { sim = std::make_unique<SimAppFixture>(); }
    // Destroys the bench, then the window, then resets the bus.
    void cleanup() { sim.reset(); }

    void unplugDisconnectsTheApplication()
    {
        QVERIFY(sim->Connect());
        // One tick lets a real-time report arrive, after which the title no longer carries the
        // no-device text.
        sim->Tick();
        QVERIFY(!sim->window->windowTitle().contains("No device connected"));
        // Counting the lines first lets the comparison below take only the lines the unplug
        // produced.
        const int before = sim->LogLines().size();

        // The same button toggles: here it unplugs, and its text turns to "Plug in".
        sim->ClickBench("pbPlug");
        QCOMPARE(sim->BenchWidget<QAbstractButton>("pbPlug")->text(), QString("Plug in"));
        // The receive tick finds the module gone and runs the disconnect that writes the three log
        // lines.
        sim->Tick();

        // The lines must match in this exact order, with no others between them.
        QCOMPARE(sim->LogLines().mid(before),
                 QStringList({"HID read count < 0. Disconnecting device.",
                              "Disconnecting device...", "Zorvek device disconnected!"}));
        QVERIFY(!TestedDevice().IsConnected());
        QCOMPARE(sim->window->windowTitle(), appTitle + " - No device connected");

        // Plugged in again, the next enumeration tick connects it.
        sim->ClickBench("pbPlug");
        QVERIFY(sim->Connect());
    }

    // With several modules, the bench acts on the one chosen in its own list.
    void benchActsOnTheModuleChosenInItsList()
    {
        // With a single module the chooser stays hidden; the check is against the bench itself,
        // since the window is never shown.
        QVERIFY(!sim->BenchWidget<QComboBox>("cbBenchModule")->isVisibleTo(sim->bench.get()));
        VirtualModule& second = VirtualBus::Plug();
        // A local bench over both modules, destroyed when the test returns; the fixture's bench is
        // left as it was.
        BenchWindow bench({sim->module, &second});
        auto* chooser = bench.findChild<QComboBox*>("cbBenchModule");
        QVERIFY(chooser);
        QVERIFY(chooser->isVisibleTo(&bench));
        QCOMPARE(chooser->count(), 2);
        QVERIFY(chooser->itemText(1).contains(QString::fromStdString(second.SerialText())));
        // Choosing index 1 makes Module() return the second module, so later clicks act on it
        // alone.
        chooser->setCurrentIndex(1);
        QCOMPARE(&bench.Module(), &second);
        bench.findChild<QAbstractButton*>("pbInputDir")->click();
        QCOMPARE(int(second.LiveValues().inputPins), int(InputReport::pinDir));
        // The first module's pins stay 0, proving the DIR click did not reach it.
        QCOMPARE(int(sim->module->LiveValues().inputPins), 0);
        chooser->setCurrentIndex(0);
        bench.findChild<QAbstractButton*>("pbInputStep")->click();
        QCOMPARE(int(sim->module->LiveValues().inputPins), int(InputReport::pinStep));
        // Switching back leaves the second module's DIR pin set; each module keeps its own pins.
        QCOMPARE(int(second.LiveValues().inputPins), int(InputReport::pinDir));
    }

    // Each row pairs a bench toggle with the single pin bit it sets.
    void inputSwitchesReachTheStatus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("pinMask");
        QTest::newRow("enable") << "pbInputEnable" << int(InputReport::pinEnable);
        QTest::newRow("STEP") << "pbInputStep" << int(InputReport::pinStep);
        QTest::newRow("DIR") << "pbInputDir" << int(InputReport::pinDir);
        QTest::newRow("BIN1") << "pbInputBin1" << int(InputReport::pinBIN1);
        QTest::newRow("BIN2") << "pbInputBin2" << int(InputReport::pinBIN2);
        QTest::newRow("end switch") << "pbInputEndSwitch" << int(InputReport::pinEndSwitch);
    }

    void inputSwitchesReachTheStatus()
    {
        QFETCH(QString, button);
        QFETCH(int, pinMask);
        QVERIFY(sim->Connect());
        sim->ClickBench(button.toUtf8().constData());
        sim->Tick();
        // Comparing the whole pin byte with one mask also checks that no other pin is set.
        QCOMPARE(int(TestedDevice().RTData().InputPins), pinMask);
        // A second click releases the pin, and the next report shows no pins at all.
        sim->ClickBench(button.toUtf8().constData());
        sim->Tick();
        QCOMPARE(int(TestedDevice().RTData().InputPins), 0);
    }

    void enableSwitchWakesTheDriverUntilIdle()
    {
        QVERIFY(sim->Connect());
        sim->Tick();
        // Before enable is switched on, the driver reports sleep.
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::sleep));
        sim->ClickBench("pbInputEnable");
        sim->Tick();
        QVERIFY(TestedDevice().RTData().DriverEnabled);
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::active));
        const double running = TestedDevice().RTData().MotorCurrent;

        // Standing for 10 s it drops to the idle current its registers set.
        for (int second = 0; second < 11; ++second)
            sim->Tick(1000);
        // A last stream-period tick; the checks below read the data it took in.
        sim->Tick();
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::idle));
        QVERIFY(TestedDevice().RTData().MotorCurrent > 0.0);
        QVERIFY(TestedDevice().RTData().MotorCurrent < running);

        sim->ClickBench("pbInputEnable");
        sim->Tick();
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::sleep));
        // With enable off again, sleep brings the current to exactly zero.
        QCOMPARE(TestedDevice().RTData().MotorCurrent, 0.0);
    }

    // Each fault box maps to one line of text in the fault pane. The whole pane is compared, so
    // the flag must produce that line and nothing else.
    void faultFlagShowsItsLine_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("line");
        QTest::newRow("overtemperature") << "cbFaultOvertemperature"
                                         << "Device has entered overtemperature shutdown.";
        QTest::newRow("overcurrent A")
            << "cbFaultOvercurrentA"
            << "Channel A overcurrent shutdown. Please check wireing or possible short circuit.";
        QTest::newRow("overcurrent B")
            << "cbFaultOvercurrentB"
            << "Channel B overcurrent shutdown. Please check wireing or possible short circuit.";
        QTest::newRow("predriver A") << "cbFaultPredriverA"
                                     << "Channel A predriver fault. Please check driver settings.";
        QTest::newRow("predriver B") << "cbFaultPredriverB"
                                     << "Channel B predriver fault. Please check driver settings.";
        QTest::newRow("undervoltage") << "cbFaultUndervoltage"
                                      << "Power supply voltage too low.";
    }

    void faultFlagShowsItsLine()
    {
        QFETCH(QString, box);
        QFETCH(QString, line);
        QVERIFY(sim->Connect());
        sim->ClickBench(box.toUtf8().constData());
        sim->Tick();
        // The text must match the application's wording character for character.
        QCOMPARE(sim->WindowWidget<QPlainTextEdit>("pteFaults")->toPlainText(), line);
        sim->ClickBench(box.toUtf8().constData());
        sim->Tick();
        // Clearing the flag returns the pane to its no-fault text.
        QCOMPARE(sim->WindowWidget<QPlainTextEdit>("pteFaults")->toPlainText(),
                 QString("No faults detected!"));
    }

    void lowSupplyVoltageCutsMotorPower()
    {
        QVERIFY(sim->Connect());
        // Enable and the voltage change reach the module before the same tick, so the report shows
        // both.
        sim->ClickBench("pbInputEnable");
        // 7.5 V is low enough that PowerOK drops and the status turns to noMotorPower.
        sim->BenchWidget<QDoubleSpinBox>("dsbSupplyVoltage")->setValue(7.5);
        sim->Tick();
        QVERIFY(!TestedDevice().RTData().PowerOK);
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::noMotorPower));
        QCOMPARE(sim->WindowWidget<QLabel>("lblFaultsStatus")->text(),
                 QString("No motor power available."));

        // Enable is still on, so at 12 V the driver comes back active without another click.
        sim->BenchWidget<QDoubleSpinBox>("dsbSupplyVoltage")->setValue(12.0);
        sim->Tick();
        QVERIFY(TestedDevice().RTData().PowerOK);
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::active));
    }

    // A hot surrounding drives the board over its limit: the driver reports
    // itself overheated and holds the motor at the reduced current.
    void overtemperatureShowsDriverOverheated()
    {
        QVERIFY(sim->Connect());
        sim->ClickBench("pbInputEnable");
        sim->Tick();
        const double running = TestedDevice().RTData().MotorCurrent; // the registers' 2.2 A
        // Checks that the running current is high enough for the halving test below to mean
        // something.
        QVERIFY(running > 2.0);

        sim->BenchWidget<QDoubleSpinBox>("dsbAmbientTemperature")->setValue(95.0);
        // The loop stops at the first report that says overheated. The limit keeps a module that
        // never overheats from looping forever, and the comparison after the loop then fails.
        const int limitSeconds = 200;
        for (int second = 0; second < limitSeconds; ++second) {
            sim->Tick(1000);
            if (TestedDevice().RTData().DriverStatus == ModuleDriverStatus::overheated)
                break;
        }
        QCOMPARE(TestedDevice().RTData().DriverStatus, int(ModuleDriverStatus::overheated));
        // The report that said so came from a board over its limit.
        QVERIFY(TestedDevice().RTData().Temperature >
                sim->module->TemperatureLimit() - ModulePhysics::overheatHysteresisCelsius);
        QCOMPARE(sim->WindowWidget<QLabel>("lblDriverStatus")->text(),
                 QString("Driver Overheated"));
        QVERIFY(TestedDevice().RTData().MotorCurrent > 0.0);
        // At the reduced current the motor draws less than half its running current.
        QVERIFY(TestedDevice().RTData().MotorCurrent < running / 2);
        // The bench label is read only after an explicit Refresh.
        sim->bench->Refresh();
        QCOMPARE(sim->BenchWidget<QLabel>("lblBenchStatus")->text(), QString("Driver Overheated"));
    }

    void firmwareScenarioShowsAfterReconnect_data()
    {
        // The version column holds the expected AppVersionLow. With the two flags it gives what
        // DeviceInfo must report once the scenario is in place.
        QTest::addColumn<int>("scenario"); // index in the bench's list
        QTest::addColumn<int>("appVersionLow");
        QTest::addColumn<bool>("bootloader");
        QTest::addColumn<bool>("signatureValid");
        QTest::newRow("current") << 0 << 0x21 << false << true;
        QTest::newRow("old version") << 1 << 0x20 << false << true;
        QTest::newRow("corrupted signature") << 2 << 0x21 << true << false;
        QTest::newRow("boot loader") << 3 << 0x21 << true << true;
    }

    void firmwareScenarioShowsAfterReconnect()
    {
        QFETCH(int, scenario);
        QFETCH(int, appVersionLow);
        QFETCH(bool, bootloader);
        QFETCH(bool, signatureValid);
        QVERIFY(sim->Connect());
        sim->BenchWidget<QComboBox>("cbFirmwareScenario")->setCurrentIndex(scenario);
        sim->ClickBench("pbApplyFirmwareScenario");
        sim->Tick();
        // Applying a scenario drops the link, and the next receive tick notices it.
        QVERIFY(!TestedDevice().IsConnected());

        // The firmware check may ask whether to update: decline.
        ModalAnswerer answerer(QDialogButtonBox::Cancel);
        // The cancelling answerer lets Connect return with the scenario's info instead of starting
        // an update.
        QVERIFY(sim->Connect());
        QCOMPARE(int(TestedDevice().DeviceInfo().AppVersionLow), appVersionLow);
        QCOMPARE(TestedDevice().DeviceInfo().BootloaderMode, bootloader);
        QCOMPARE(TestedDevice().DeviceInfo().SignatureValid, signatureValid);
        // Only the 0x21 rows count as current firmware.
        QCOMPARE(TestedDevice().DeviceInfo().FirmwareCurrent, appVersionLow == 0x21);
    }

    // The old-firmware scenario is one the application mends: accepted, a
    // restart into the boot loader, the update and a second restart bring
    // the module back with the current firmware.
    void oldFirmwareScenarioIsUpdated()
    {
        QVERIFY(sim->Connect());
        sim->BenchWidget<QComboBox>("cbFirmwareScenario")->setCurrentIndex(1);
        sim->ClickBench("pbApplyFirmwareScenario");
        sim->Tick();
        {
            // Kept in its own block so it lives only for this Connect. A count of 1 proves exactly
            // one dialog was raised and accepted.
            ModalAnswerer answerer(QDialogButtonBox::Ok);
            sim->Connect(); // asks, and on OK restarts the module
            QCOMPARE(answerer.seen().count, 1);
        }
        // After OK the module has restarted, so the link is down.
        QVERIFY(!TestedDevice().IsConnected());
        // The result is not checked here. Connecting in boot loader mode runs the update, which
        // logs its CRC check and restarts the module again.
        sim->RestartAndReconnect(); // back in the boot loader: updates, restarts
        QVERIFY(sim->LogLines().contains("All CRCs OK."));
        // The second restart must connect again, with the updated firmware in the application,
        // signed and current.
        QVERIFY(sim->RestartAndReconnect());
        QVERIFY(!TestedDevice().DeviceInfo().BootloaderMode);
        QVERIFY(TestedDevice().DeviceInfo().FirmwareCurrent);
        QVERIFY(TestedDevice().DeviceInfo().SignatureValid);
    }
};

ZORVEK_REGISTER_TEST(BenchActionsTest)
#include "tst_bench.moc"
