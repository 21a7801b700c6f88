// The driver setup panel against a virtual module: what the module is sent
// for each edit and button, and what the panel shows of the module.

#include "config/drivercodec.h"
#include "configtestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

namespace {
// A module whose stored values differ from the default configuration in
// every field the panel shows.
VirtualModule::Config ModuleWithOwnValues()
{
    // The registers are built by encoding this record, so the store holds what the codec makes of
    // these values. connectingShowsTheModulesValues expects them in the panel as "5 72 3 3 1 51 5
    // 1.6 0.6 0.3 1.50 4.0 20.5 Axis X".
    DriverSettingsRecord s;
    s.StepMode = 5;
    s.FullScaleCurrent = 1.6;
    s.IdleCurrent = 0.6;
    s.ReducedCurrent = 0.3;
    s.TemperatureLimit = 72;
    s.DTIME = 3;
    s.TDRIVE = 3;
    s.IDRIVE = 0;
    s.DecayMode = 3;
    s.TBLANK = 74;
    s.AdaptiveBlanking = 1;
    s.TDECAY = 7;
    s.TOFF = 40;
    const RegisterImage image = DriverCodec::Encode(s);
    VirtualModule::Config config;
    VirtualModule::DriverValues& values = config.storedDriverValues;
    // All RegisterImage::count registers are copied, not only the first seven.
    for (int i = 0; i < RegisterImage::count; ++i)
        values.registers[i] = std::uint16_t(image.Register[i]);
    values.temperatureLimit = 72;
    values.idleCurrentCode = std::uint16_t(image.IdleCurrentCode);
    values.reducedCurrentCode = std::uint16_t(image.ReducedCurrentCode);
    // The I2C box shows 0x33 as 51.
    values.address = 0x33;
    values.modbusConfig = 5;
    // maxSpeed is the only other setting changed; it appears as 23456 in sbVmax and in the
    // trajectory.
    config.storedOtherSettings.maxSpeed = 23456;
    config.name = "Axis X";
    return config;
}

// A snapshot of the panel's driver controls, so a whole panel can be compared as one string.
struct PanelValues
{
    int stepMode, tempLimit, predriver, decay, adaptive, address, modbus;
    double fullScale, idle, reduced, blanking, mixed, fixedOff;
    QString name;

    // Combo boxes are read by index, not by text, so the string holds no display wording.
    static PanelValues Of(Ui::MainWindow* ui)
    {
        return {ui->cbStepMode->currentIndex(),
                ui->sbTempLimit->value(),
                ui->cbPredriverSpeed->currentIndex(),
                ui->cbDecayMode->currentIndex(),
                ui->cbAdaptiveBlanking->currentIndex(),
                ui->sbI2CAddress->value(),
                ui->cbModbusConfig->currentIndex(),
                ui->dsbFSCurrent->value(),
                ui->dsbIdleCurrent->value(),
                ui->dsbReducedCurrent->value(),
                ui->dsbBlankingTime->value(),
                ui->dsbMixedDecayTime->value(),
                ui->dsbFixedOffTime->value(),
                ui->leDriverName->text()};
    }

    // The integers come first, then the decimals: blanking with two places and the others with
    // one. A space follows the last number and the name goes last, so a name that contains spaces,
    // such as "Axis X", ends the string. A blanking value of 1.5 prints as "1.50".
    QString Text() const
    {
        return QString::asprintf("%d %d %d %d %d %d %d %.1f %.1f %.1f %.2f %.1f %.1f ", stepMode,
                                 tempLimit, predriver, decay, adaptive, address, modbus, fullScale,
                                 idle, reduced, blanking, mixed, fixedOff) +
               name;
    }
};
} // namespace

class PanelModuleTest : public QObject
{
    Q_OBJECT

private:
    // init recreates the fixture and plugs a ModuleWithOwnValues module for every test, so each
    // test starts from the same panel.
    std::unique_ptr<WindowFixture> fixture;
    Ui::MainWindow* ui = nullptr;
    VirtualModule* module = nullptr;

private slots:
    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        ui = fixture->ui();
        module = &WindowFixture::PlugAndConnect(ModuleWithOwnValues());
        QVERIFY(TestedDevice().IsConnected());
        WindowFixture::TakeReplies();
        module->ClearReceived();
    }

    void cleanup() { fixture.reset(); }

    void connectingShowsTheModulesValues()
    {
        // The panel shows 1.50, 4.0 and 20.5 for the stored TBLANK 74, TDECAY 7 and TOFF 40, and
        // 51 for address 0x33.
        QCOMPARE(PanelValues::Of(ui).Text(),
                 QString("5 72 3 3 1 51 5 1.6 0.6 0.3 1.50 4.0 20.5 Axis X"));
        // The values read on connecting become the last configuration entry, "Driver values". It
        // is selected, and its text is the name followed by DrvSettings2List.
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Driver values"));
        QCOMPARE(fixture->ConfigurationNames().last(), QString("Driver values"));
        QCOMPARE(fixture->Configurations().Texts().last(),
                 "Driver values;" + TestedDevice().DrvSettings2List());
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 23456);
        QCOMPARE(ui->sbVmax->value(), 23456);
        QVERIFY(WindowFixture::LogLines().contains("Values read from driver."));
    }

    // Each edit is one run of ControlValueChanged: with "Auto apply" one
    // command 128, without it none. The value-change signals were connected
    // during start-up twice over, and are connected once more here.
    void autoApplySendsOneWritePerEdit_data()
    {
        QTest::addColumn<bool>("autoApply");
        QTest::newRow("auto apply") << true;
        QTest::newRow("no auto apply") << false;
    }

    void autoApplySendsOneWritePerEdit()
    {
        QFETCH(bool, autoApply);
        // This adds one more connection of the value-change signals, yet each edit still counts as
        // a single write.
        fixture->Window().ConnectToValueChanged(true);
        ui->cbAutoApplyChanges->setChecked(autoApply);
        // The first edit is checked on its own: one write with auto apply, none without.
        ui->dsbFSCurrent->setValue(2.5);
        QCOMPARE(WindowFixture::Received(*module, Command::writeDriverValues), autoApply ? 1 : 0);
        ui->sbTempLimit->setValue(60);
        ui->cbStepMode->setCurrentIndex(2);
        ui->hsFixedOffTime->setValue(50);
        // The checkbox is not a record value, so after four value edits and this click the count
        // is 4, not 5.
        ui->cbEnableAdvancedDriverSetup->click(); // not a value of the record
        QCOMPARE(WindowFixture::Received(*module, Command::writeDriverValues), autoApply ? 4 : 0);
        // The total matches the write count, so auto apply sends no other command alongside.
        QCOMPARE(int(module->ReceivedCodes().size()), autoApply ? 4 : 0);
        if (autoApply) {
            const VirtualModule::DriverValues& values = module->WorkingDriverValues();
            QCOMPARE(int(values.temperatureLimit), 60);
            // Fixed-off time 50 lands in the low byte of OFF, and step-mode index 2 in the four
            // bits from bit 3 of CTRL.
            QCOMPARE(int(values.registers[DriverCodec::Reg::OFF] & 0xFF), 50);
            QCOMPARE(int(values.registers[DriverCodec::Reg::CTRL] >> 3 & 0xF), 2);
        }
    }

    void writeThenReadGivesTheSamePanel()
    {
        ui->cbStepMode->setCurrentIndex(7);
        ui->dsbFSCurrent->setValue(3.3);
        ui->dsbIdleCurrent->setValue(1.2);
        ui->dsbReducedCurrent->setValue(0.7);
        ui->sbTempLimit->setValue(64);
        ui->cbPredriverSpeed->setCurrentIndex(2);
        ui->cbDecayMode->setCurrentIndex(1);
        ui->dsbBlankingTime->setValue(3.22);
        ui->cbAdaptiveBlanking->setCurrentIndex(0);
        ui->dsbFixedOffTime->setValue(30.0);
        ui->dsbMixedDecayTime->setValue(12.5);
        ui->sbI2CAddress->setValue(0x41);
        ui->cbModbusConfig->setCurrentIndex(2);
        ui->leDriverName->setText("Spindle");
        const QString written = PanelValues::Of(ui).Text();

        // The write button sends the values, then the name, then the save, in that order. The save
        // is what lets the values survive the replug below.
        ui->btnWriteDrvValues->click();
        QCOMPARE(module->ReceivedCodes(),
                 std::vector<int>({Command::writeDriverValues, Command::setDriverName,
                                   Command::saveDriverValues}));
        QCOMPARE(QString::fromStdString(module->Name()), QString("Spindle"));
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Driver values"));

        // Something else on screen, then the module unplugged and back.
        ui->cbConfigurations->setCurrentIndex(1);
        QVERIFY(PanelValues::Of(ui).Text() != written);
        VirtualBus::Replug(*module);
        WindowFixture::TakeReplies();
        QVERIFY(!TestedDevice().IsConnected());
        // The enumeration handler is called directly to reconnect without waiting for a timer.
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(TestedDevice().IsConnected());
        WindowFixture::TakeReplies();

        // The currents come back as the module's current codes give them.
        QCOMPARE(PanelValues::Of(ui).Text(), written);
        // The read after reconnecting again becomes the selected "Driver values" entry.
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Driver values"));
    }

    void readButtonShowsWhatTheModuleHas()
    {
        // The temperature limit is changed only in the panel; after the read it shows the module's
        // 72 again.
        ui->sbTempLimit->setValue(30); // only in the panel
        ui->btnReadDrvValues->click();
        // The click empties the panel at once: the name is blank and full scale is 0 before any
        // reply is taken.
        QCOMPARE(ui->leDriverName->text(), QString());
        QCOMPARE(ui->dsbFSCurrent->value(), 0.0);
        // Each request code appears twice in the received list.
        QCOMPARE(module->ReceivedCodes(), std::vector<int>({129, 129, 136, 136, 193, 193}));
        WindowFixture::TakeReplies();
        QCOMPARE(PanelValues::Of(ui).Text(),
                 QString("5 72 3 3 1 51 5 1.6 0.6 0.3 1.50 4.0 20.5 Axis X"));
    }

    void selectingAnEntrySendsNothing()
    {
        // With auto apply on, switching entries loads entry 1 (limit 45) and sends nothing, so
        // loading an entry is not treated as an edit.
        ui->cbAutoApplyChanges->setChecked(true);
        ui->cbConfigurations->setCurrentIndex(0);
        ui->cbConfigurations->setCurrentIndex(1);
        QCOMPARE(ui->sbTempLimit->value(), 45);
        QVERIFY(module->ReceivedCodes().empty());
    }

    // An entry whose limits and auto-run speed differ from the shown ones is
    // loaded without a trajectory command going out half-loaded: the module
    // is sent nothing, and the controls end up spanning the entry's limits.
    void selectingAnEntryWithOtherLimitsSendsNothing()
    {
        // Auto update of position must be on, since the case being checked is a trajectory command
        // going out while the entry loads.
        QVERIFY(ui->cbAutoUpdatePos->isChecked());
        // Entry 1 is copied, altered and stored back before it is selected, so its limits and
        // speeds differ from those shown.
        TrajectoryData stored = fixture->Configurations().Block(1);
        stored.PosLimitLower = -5000;
        stored.PosLimitUpper = 40000;
        stored.MaxSpeed = 20000;
        stored.RequestedSpeed = 1500;
        fixture->Configurations().SetBlock(1, stored);

        ui->cbConfigurations->setCurrentIndex(1);
        QVERIFY(module->ReceivedCodes().empty());
        QCOMPARE(ui->sbPosLimitLower->value(), -5000);
        QCOMPARE(ui->sbPosLimitUpper->value(), 40000);
        // The slider and spin-box ranges follow the entry's position limits, and the
        // requested-speed box's maximum follows MaxSpeed.
        QCOMPARE(ui->vsFinPos->minimum(), -5000);
        QCOMPARE(ui->sbFinPos->maximum(), 40000);
        QCOMPARE(ui->sbReqSpeed->maximum(), 20000);
        QCOMPARE(ui->sbReqSpeed->value(), 1500);
        QCOMPARE(ui->hsReqSpeed->value(), 1500);
        QCOMPARE(ui->lblAutoRunActualSpeed->text(), QString("AcSp: 1500"));

        // The next edit sends the whole entry.
        ui->btnSmallInc->click();
        // The first real edit sends exactly one trajectory write, and the device's record carries
        // the entry's lower limit and requested speed.
        QCOMPARE(WindowFixture::Received(*module, Command::writeTrajectory), 1);
        QCOMPARE(TestedDevice().Trajectory().PosLimitLower, -5000);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, 1500);
    }

    void resetFaultsButton()
    {
        // The flag is set in the module directly. The button sends only the reset command, the
        // flags are cleared, and no log line is added.
        module->LiveValues().faultFlags = InputReport::faultOvercurrentA;
        const int lines = WindowFixture::LogLines().size();
        ui->btnResetFaults->click();
        QCOMPARE(module->ReceivedCodes(), std::vector<int>({Command::resetFaults}));
        QCOMPARE(int(module->LiveValues().faultFlags), 0);
        QCOMPARE(WindowFixture::LogLines().size(), lines);
    }
};

ZORVEK_REGISTER_TEST(PanelModuleTest)
#include "tst_panelmodule.moc"
