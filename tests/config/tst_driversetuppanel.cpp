// The driver setup panel as the operator meets it, without a module: the
// start-up values, the timing read-out, the slider pairs, the mode
// interlock and the configuration list.

#include "config/drivercodec.h"
#include "configtestsupport.h"
#include "modalanswerer.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

namespace {
QStringList ReadoutLines(Ui::MainWindow* ui)
{
    return ui->pteRegistersValues->toPlainText().split('\n');
}

// QObject::receivers() is protected; named through a subclass, its member
// pointer reads the count of any object.
struct ReceiverCount : QObject
{
    static int Of(const QObject* sender, const char* signal)
    {
        return (sender->*(&ReceiverCount::receivers))(signal);
    }
};

// The widget's own enabled state: a control inside a disabled page is
// greyed out with it, yet keeps the state the interlock gave it.
bool OwnEnabled(const QWidget* widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}
} // namespace

class DriverSetupPanelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    Ui::MainWindow* ui = nullptr;

private slots:
    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        ui = fixture->ui();
    }

    void cleanup() { fixture.reset(); }

    // Each test gets a new fixture from init(), so these values hold for every test that does not
    // change them first. The record fields are compared with the sliders: TBLANK 49 is
    // hsBlankingTime and TOFF 29 is hsFixedOffTime.
    void startsWithTheDefaultConfiguration()
    {
        QCOMPARE(fixture->ConfigurationNames(),
                 QStringList({"Default configuration", "Low temp configuration"}));
        QCOMPARE(ui->cbConfigurations->currentIndex(), 0);
        QCOMPARE(ui->cbStepMode->count(), 9);
        QCOMPARE(ui->cbStepMode->itemText(8), QString("1/256 step"));
        QCOMPARE(ui->cbDecayMode->count(), 6);
        QCOMPARE(ui->cbDecayMode->itemText(5), QString("5-Use auto mixed decay at all times"));

        QCOMPARE(ui->cbStepMode->currentText(), QString("1/8 step"));
        QCOMPARE(ui->dsbFSCurrent->value(), 2.2);
        QCOMPARE(ui->dsbIdleCurrent->value(), 1.0);
        QCOMPARE(ui->sbTempLimit->value(), 85);
        QCOMPARE(ui->dsbReducedCurrent->value(), 0.5);
        QCOMPARE(ui->cbPredriverSpeed->currentText(), QString("Medium"));
        QCOMPARE(ui->cbDecayMode->currentIndex(), 5);
        QCOMPARE(ui->dsbBlankingTime->value(), 1.0);
        QCOMPARE(ui->hsBlankingTime->value(), 49);
        QCOMPARE(ui->cbAdaptiveBlanking->currentText(), QString("OFF"));
        QCOMPARE(ui->dsbMixedDecayTime->value(), 0.5);
        QCOMPARE(ui->hsMixedDecayTime->value(), 0);
        QCOMPARE(ui->dsbFixedOffTime->value(), 15.0);
        QCOMPARE(ui->hsFixedOffTime->value(), 29);
        QVERIFY(!ui->cbDCMotorMode->isChecked());
        QCOMPARE(ui->cbModbusConfig->currentIndex(), 0);
        QVERIFY(!ui->gbAdvancedDriverSetup->isEnabled());

        const DriverSettingsRecord& s = TestedDevice().DriverSettings();
        QCOMPARE(s.TBLANK, 49);
        QCOMPARE(s.TOFF, 29);
        QCOMPARE(s.DTIME, 1);
        QCOMPARE(s.TDRIVE, 2);
        QCOMPARE(s.IDRIVE, 1);
        // Nothing was edited yet: no "Custom settings".
        QCOMPARE(ui->cbConfigurations->count(), 2);
    }

    // Index 1 of cbPredriverSpeed is the start-up "Medium" and index 3 is the slowest. The speed
    // alone sets DTIME: 450 ns in the first row and 850 ns in the second.
    void readout_data()
    {
        QTest::addColumn<int>("predriverSpeed");
        QTest::addColumn<double>("blanking");
        QTest::addColumn<double>("fixedOff");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("labels"); // Tblank, Tdecay, Toff, Ton
        // The lines carry their own arithmetic: 43.0 nC / 450 ns = 95.6 mA, 2 × 450 ns = 900 ns,
        // and 20 mA / (4 × 59.2 kHz) ≈ 84.5 nC.
        QTest::newRow("default configuration")
            << 1 << 1.0 << 15.0
            << QStringList{"IDRIVE > Q / RT == 100.0mA > 43.0nC / 450.0ns = 95.6mA",
                           "TDRIVE > 2 x RT == 1000.0ns > 900.0ns",
                           "DTIME = 450.0ns, TBLANK = 1000ns, TOFF = 15000ns, (TDECAY = 500ns) >> "
                           "fPWM ~ 59.2kHz",
                           "Q < 20mA/4xfPWM == 84.5nC"}
            << QStringList{"1.00us", "0.5us", "15.0us", "1.00us < "};
        QTest::newRow("Slowest, long times")
            << 3 << 2.56 << 128.0
            << QStringList{"IDRIVE > Q / RT == 50.0mA > 43.0nC / 850.0ns = 50.6mA",
                           "TDRIVE > 2 x RT == 2000.0ns > 1700.0ns",
                           "DTIME = 850.0ns, TBLANK = 2560ns, TOFF = 128000ns, (TDECAY = 500ns) >> "
                           "fPWM ~ 7.6kHz",
                           "Q < 20mA/4xfPWM == 661.3nC"}
            << QStringList{"2.56us", "0.5us", "128.0us", "2.56us < "};
    }

    void readout()
    {
        QFETCH(int, predriverSpeed);
        QFETCH(double, blanking);
        QFETCH(double, fixedOff);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, labels);
        ui->cbPredriverSpeed->setCurrentIndex(predriverSpeed);
        ui->dsbBlankingTime->setValue(blanking);
        ui->dsbFixedOffTime->setValue(fixedOff);

        const QStringList shown = ReadoutLines(ui);
        // The read-out has six lines: four timing lines, the settings list and the register list.
        QCOMPARE(shown.size(), 6);
        QCOMPARE(shown.mid(0, 4), lines);
        QCOMPARE(shown.at(4), TestedDevice().DrvSettings2List());
        // The register list is that of the record as the panel holds it.
        TestedDevice().DrvSettings2Registers();
        QCOMPARE(shown.at(5), TestedDevice().Registers2List());
        QCOMPARE(QStringList({ui->lblTblank->text(), ui->lblTdecay->text(), ui->lblToff->text(),
                              ui->lblTon->text()}),
                 labels);
    }

    void defaultListsBackWithTwoBlankingDecimals()
    {
        // The settings list follows the start-up values in panel order, with the blanking time
        // written with two decimals ("1.00").
        const QStringList shown = ReadoutLines(ui);
        // The form's address range starts at 1: the built-in 0 shows as 1.
        QCOMPARE(shown.at(4), QString("3;2.2;1.0;85;0.5;1;5;1.00;0;0.5;15.0;0;1"));
        QCOMPARE(shown.at(5), QString("0x619;0x787;0x01D;0x031;0x500;0xF00;0x5AF;0x000;85;0x37A;"
                                      "0x33D;0x01"));
    }

    // The rows fit time = 0.02 µs × (position + 1). For example 1.00 gives 49 and 5.12 gives 255.
    void blankingTimeSetsItsSlider_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<int>("slider");
        QTest::newRow("1.00") << 1.00 << 49;
        QTest::newRow("0.06") << 0.06 << 2;
        QTest::newRow("5.12") << 5.12 << 255;
        QTest::newRow("0.02") << 0.02 << 0;
    }

    void blankingTimeSetsItsSlider()
    {
        QFETCH(double, typed);
        QFETCH(int, slider);
        // A spin box emits valueChanged only on a change. Moving it away first makes the "1.00"
        // row, the start-up value, emit too.
        ui->dsbBlankingTime->setValue(3.0); // somewhere else first
        ui->dsbBlankingTime->setValue(typed);
        QCOMPARE(ui->hsBlankingTime->value(), slider);
        // The record takes the slider position as TBLANK and the typed time as BlankingTime.
        QCOMPARE(TestedDevice().DriverSettings().TBLANK, slider);
        QCOMPARE(TestedDevice().DriverSettings().BlankingTime, typed);
    }

    void blankingTimeThatKeepsTheSliderIsTakenWithTheNextEdit()
    {
        // The value-change source for the blanking time is hsBlankingTime, not the spin box. A
        // typed time reaches the record only when it moves the slider, or when another edit
        // re-reads the panel.
        ui->dsbBlankingTime->setValue(1.00);
        ui->dsbBlankingTime->setValue(1.01);
        QCOMPARE(ui->hsBlankingTime->value(), 49);
        // The slider did not move: no edit ran, the record still has 1.00.
        QCOMPARE(TestedDevice().DriverSettings().BlankingTime, 1.00);
        QCOMPARE(ui->cbConfigurations->count(), 2);

        // Any later edit reads every control again, so the pending 1.01 goes into the record along
        // with the new limit.
        ui->sbTempLimit->setValue(60);
        QCOMPARE(TestedDevice().DriverSettings().BlankingTime, 1.01);
        QCOMPARE(TestedDevice().DriverSettings().TemperatureLimit, 60);
    }

    void sliderSetsItsTime_data()
    {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("spin");
        QTest::addColumn<double>("time");
        // These rows fit the same rules: blanking time = 0.02 µs × (position + 1), and fixed off
        // and mixed decay times = 0.5 µs × (position + 1). For example fixed off 255 gives 128.0.
        QTest::newRow("blanking 0") << "hsBlankingTime" << 0 << "dsbBlankingTime" << 0.02;
        QTest::newRow("blanking 127") << "hsBlankingTime" << 127 << "dsbBlankingTime" << 2.56;
        QTest::newRow("fixed off 255") << "hsFixedOffTime" << 255 << "dsbFixedOffTime" << 128.0;
        QTest::newRow("mixed decay 9") << "hsMixedDecayTime" << 9 << "dsbMixedDecayTime" << 5.0;
    }

    void sliderSetsItsTime()
    {
        QFETCH(QString, slider);
        QFETCH(int, position);
        QFETCH(QString, spin);
        QFETCH(double, time);
        // The controls are looked up by object name, so a row with a wrong name gets a null
        // pointer here.
        fixture->Window().findChild<QSlider*>(slider)->setValue(position);
        QCOMPARE(fixture->Window().findChild<QDoubleSpinBox*>(spin)->value(), time);
    }

    // The mixed decay slider never stands right of the fixed off slider.
    void fixedOffDragsMixedDecayDown_data()
    {
        QTest::addColumn<bool>("bySpinBox");
        QTest::newRow("slider") << false;
        QTest::newRow("spin box") << true;
    }

    void fixedOffDragsMixedDecayDown()
    {
        QFETCH(bool, bySpinBox);
        // Both rows end at position 19 (10.0 µs): the spin box path first moves its own slider and
        // then follows the slider path.
        ui->hsFixedOffTime->setValue(60);
        ui->hsMixedDecayTime->setValue(40);
        if (bySpinBox)
            ui->dsbFixedOffTime->setValue(10.0);
        else
            ui->hsFixedOffTime->setValue(19);
        QCOMPARE(ui->hsFixedOffTime->value(), 19);
        QCOMPARE(ui->dsbFixedOffTime->value(), 10.0);
        // Mixed decay was at 40, right of the new fixed off 19, so it is pulled down to 19 and the
        // record follows.
        QCOMPARE(ui->hsMixedDecayTime->value(), 19);
        QCOMPARE(ui->dsbMixedDecayTime->value(), 10.0);
        QCOMPARE(TestedDevice().DriverSettings().TDECAY, 19);
        QCOMPARE(TestedDevice().DriverSettings().MixedDecayTime, 10.0);
        QCOMPARE(TestedDevice().DriverSettings().TOFF, 19);
    }

    void mixedDecayPushesFixedOffUp_data()
    {
        QTest::addColumn<bool>("bySpinBox");
        QTest::newRow("slider") << false;
        QTest::newRow("spin box") << true;
    }

    void mixedDecayPushesFixedOffUp()
    {
        QFETCH(bool, bySpinBox);
        // Fixed off starts at its default of 29. Mixed decay 79 (40.0 µs) passes it, so fixed off
        // is pushed up to 79.
        QCOMPARE(ui->hsFixedOffTime->value(), 29);
        if (bySpinBox)
            ui->dsbMixedDecayTime->setValue(40.0);
        else
            ui->hsMixedDecayTime->setValue(79);
        QCOMPARE(ui->hsMixedDecayTime->value(), 79);
        QCOMPARE(ui->hsFixedOffTime->value(), 79);
        QCOMPARE(ui->dsbFixedOffTime->value(), 40.0);
        QCOMPARE(TestedDevice().DriverSettings().TOFF, 79);
        QCOMPARE(TestedDevice().DriverSettings().FixedOffTime, 40.0);
        QCOMPARE(TestedDevice().DriverSettings().TDECAY, 79);
    }

    void autoRunInterlock()
    {
        // click() toggles the box as the operator would, so stateChanged reaches the panel's
        // handlers.
        ui->cbEnableAutoRun->click();
        QVERIFY(TestedDevice().DriverSettings().AutoRunMode);
        // The widgets are cast to QWidget* so one initializer list can hold controls of different
        // types.
        for (QWidget* off :
             {static_cast<QWidget*>(ui->gbStepMode), static_cast<QWidget*>(ui->cbEnableBINxUpDown),
              static_cast<QWidget*>(ui->cbDCMotorMode), static_cast<QWidget*>(ui->btnSetDefault),
              static_cast<QWidget*>(ui->tabStepDirControl),
              static_cast<QWidget*>(ui->tabPWMControl),
              static_cast<QWidget*>(ui->tabInternalNavigation),
              static_cast<QWidget*>(ui->tabExternalNavigation), static_cast<QWidget*>(ui->sbFinPos),
              static_cast<QWidget*>(ui->vsFinPos), static_cast<QWidget*>(ui->sbPosLimitLower),
              static_cast<QWidget*>(ui->sbPosLimitUpper)})
            QVERIFY2(!OwnEnabled(off), qPrintable(off->objectName()));
        for (QWidget* on :
             {static_cast<QWidget*>(ui->btnTestBIN1), static_cast<QWidget*>(ui->btnTestBIN2),
              static_cast<QWidget*>(ui->sbBIN1Steps), static_cast<QWidget*>(ui->sbBIN2Steps),
              static_cast<QWidget*>(ui->tabSpeedMode),
              static_cast<QWidget*>(ui->tabPositionControl),
              static_cast<QWidget*>(ui->cbEnableAutoRun)})
            QVERIFY2(OwnEnabled(on), qPrintable(on->objectName()));
        // The auto-run box on the position control page is checked together with the driver setup
        // one.
        QVERIFY(ui->cbEnableAutoRunPosCtrl->isChecked());
        // The auto-run box is a value-change source, so switching it counts as an edit and appends
        // "Custom settings".
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Custom settings"));
        QCOMPARE(fixture->ConfigurationNames().last(), QString("Custom settings"));

        ui->cbEnableAutoRun->click();
        // Switching it off enables the step and position controls again and disables the BIN1
        // steps box.
        QVERIFY(!TestedDevice().DriverSettings().AutoRunMode);
        QVERIFY(OwnEnabled(ui->gbStepMode));
        QVERIFY(OwnEnabled(ui->sbFinPos));
        QVERIFY(!OwnEnabled(ui->sbBIN1Steps));
        QVERIFY(OwnEnabled(ui->btnSetDefault));
    }

    void binxButtonsInterlock()
    {
        // This interlock differs from auto-run: the step mode group and the external navigation
        // tab stay enabled, while speed mode and internal navigation are disabled.
        ui->cbEnableBINxUpDown->click();
        QVERIFY(TestedDevice().DriverSettings().BINxButtonsMode);
        QVERIFY(!OwnEnabled(ui->cbEnableAutoRun));
        QVERIFY(!OwnEnabled(ui->tabSpeedMode));
        QVERIFY(!OwnEnabled(ui->tabInternalNavigation));
        QVERIFY(OwnEnabled(ui->tabExternalNavigation));
        QVERIFY(OwnEnabled(ui->gbStepMode));
        QVERIFY(!OwnEnabled(ui->tabStepDirControl));
        QVERIFY(ui->cbEnableBINxButtonsPosCtrl->isChecked());
        QVERIFY(!OwnEnabled(ui->cbDCMotorMode));
    }

    void dcMotorInterlock()
    {
        // The DC-motor group's mode switch tells the operator with a box.
        ModalAnswerer answerer;
        ui->cbDCMotorMode->click();
        QVERIFY(TestedDevice().DriverSettings().PWMMode);
        // The PWM control group box is checkable and gets checked together with the DC-motor box.
        QVERIFY(ui->gbPWMControl->isChecked());
        for (QWidget* off :
             {static_cast<QWidget*>(ui->tabPositionControl), static_cast<QWidget*>(ui->gbStepMode),
              static_cast<QWidget*>(ui->cbEnableBINxUpDown),
              static_cast<QWidget*>(ui->cbEnableAutoRun), static_cast<QWidget*>(ui->btnSetDefault),
              static_cast<QWidget*>(ui->tabStepDirControl)})
            QVERIFY2(!OwnEnabled(off), qPrintable(off->objectName()));
        QVERIFY(OwnEnabled(ui->cbDCMotorMode));
        QVERIFY(OwnEnabled(ui->tabPWMControl));
        // DC-motor mode travels in OFF bit 8.
        QVERIFY(ReadoutLines(ui).at(5).startsWith("0x619;0x787;0x11D;"));
    }

    // Each value-change signal keeps its one connection to
    // ControlValueChanged: switching on again adds none, switching off keeps
    // the handler quiet and takes no connection away (which would move it
    // behind the signal's other handlers when it came back).
    void valueChangeSignalsAreConnectedOnceEach()
    {
        const QList<QPair<QObject*, const char*>> feeds = {
            {ui->cbStepMode, SIGNAL(currentIndexChanged(int))},
            {ui->cbDCMotorMode, SIGNAL(stateChanged(int))},
            {ui->dsbFSCurrent, SIGNAL(valueChanged(double))},
            {ui->dsbIdleCurrent, SIGNAL(valueChanged(double))},
            {ui->sbTempLimit, SIGNAL(valueChanged(int))},
            {ui->dsbReducedCurrent, SIGNAL(valueChanged(double))},
            {ui->hsBlankingTime, SIGNAL(valueChanged(int))},
            {ui->hsMixedDecayTime, SIGNAL(valueChanged(int))},
            {ui->hsFixedOffTime, SIGNAL(valueChanged(int))},
            {ui->cbPredriverSpeed, SIGNAL(currentIndexChanged(int))},
            {ui->cbAdaptiveBlanking, SIGNAL(currentIndexChanged(int))},
            {ui->cbDecayMode, SIGNAL(currentIndexChanged(int))},
            {ui->sbI2CAddress, SIGNAL(valueChanged(int))},
            {ui->cbEnableBINxUpDown, SIGNAL(stateChanged(int))},
            {ui->cbEnableAutoRun, SIGNAL(stateChanged(int))},
            {ui->cbModbusConfig, SIGNAL(currentIndexChanged(int))},
        };
        // The counts are taken as the fixture leaves them and compared, not assumed to be 1,
        // because a signal may also feed other slots.
        QList<int> atStart;
        for (const auto& feed : feeds)
            atStart.append(ReceiverCount::Of(feed.first, feed.second));
        MainWindow& window = fixture->Window();
        // Connecting twice in a row must not add a second connection.
        window.ConnectToValueChanged(true);
        window.ConnectToValueChanged(true);
        for (int i = 0; i < feeds.size(); ++i)
            QCOMPARE(ReceiverCount::Of(feeds[i].first, feeds[i].second), atStart[i]);
        window.ConnectToValueChanged(false);
        for (int i = 0; i < feeds.size(); ++i)
            QCOMPARE(ReceiverCount::Of(feeds[i].first, feeds[i].second), atStart[i]);
        // While switched off, an edit reaches neither the record (still 85) nor the configuration
        // list.
        ui->sbTempLimit->setValue(70);
        QCOMPARE(TestedDevice().DriverSettings().TemperatureLimit, 85);
        QCOMPARE(ui->cbConfigurations->count(), 2);
        // leDriverName is not a value-change source.
        const int nameReceivers = ReceiverCount::Of(ui->leDriverName, SIGNAL(textChanged(QString)));
        window.ConnectToValueChanged(true);
        for (int i = 0; i < feeds.size(); ++i)
            QCOMPARE(ReceiverCount::Of(feeds[i].first, feeds[i].second), atStart[i]);
        QCOMPARE(ReceiverCount::Of(ui->leDriverName, SIGNAL(textChanged(QString))), nameReceivers);
        // After reconnecting, edits reach the record and create the "Custom settings" entry again.
        ui->sbTempLimit->setValue(71);
        QCOMPARE(TestedDevice().DriverSettings().TemperatureLimit, 71);
        QCOMPARE(fixture->ConfigurationNames().last(), QString("Custom settings"));
    }

    void advancedGroupFollowsItsCheckBox()
    {
        // isEnabled() is used here because the group itself is what the check box switches.
        QVERIFY(!ui->gbAdvancedDriverSetup->isEnabled());
        ui->cbEnableAdvancedDriverSetup->click();
        QVERIFY(ui->gbAdvancedDriverSetup->isEnabled());
        ui->cbEnableAdvancedDriverSetup->click();
        QVERIFY(!ui->gbAdvancedDriverSetup->isEnabled());
    }

    void readWithoutModuleEmptiesNameAndCurrentOnly()
    {
        ui->leDriverName->setText("Bench motor");
        // With no module, the read attempt clears only these two fields in the panel.
        ui->btnReadDrvValues->click();
        QCOMPARE(ui->leDriverName->text(), QString());
        QCOMPARE(ui->dsbFSCurrent->value(), 0.0);
        // The record keeps its current, and no edit was recorded.
        QVERIFY(qAbs(TestedDevice().DriverSettings().FullScaleCurrent - 2.2) < 1e-9);
        QCOMPARE(ui->cbConfigurations->count(), 2);
        const QStringList lines = WindowFixture::LogLines();
        QVERIFY(lines.contains("Getting Zorvek driver values..."));
        QVERIFY(lines.contains("Getting Zorvek driver name..."));
    }

    void editsKeepOneCustomSettingsEntry()
    {
        // The first edit appends "Custom settings" as index 2 and selects it. Later edits update
        // that same entry instead of adding another.
        ui->sbTempLimit->setValue(70);
        QCOMPARE(
            fixture->ConfigurationNames(),
            QStringList({"Default configuration", "Low temp configuration", "Custom settings"}));
        QCOMPARE(ui->cbConfigurations->currentIndex(), 2);
        ui->dsbFSCurrent->setValue(1.5);
        QCOMPARE(ui->cbConfigurations->count(), 3);
        // An entry's text is its name, a ';', and the driver settings list as the panel now holds
        // it.
        QCOMPARE(fixture->Configurations().Texts().at(2),
                 "Custom settings;" + TestedDevice().DrvSettings2List());
        QVERIFY(
            fixture->Configurations().Texts().at(2).startsWith("Custom settings;3;1.5;1.0;70;"));
        // Storing did not apply anything: the panel kept the edit.
        QCOMPARE(ui->dsbFSCurrent->value(), 1.5);
    }

    void writeButtonStoresDriverValuesAtTheEnd()
    {
        ui->sbTempLimit->setValue(70);
        // The temperature edit has already added "Custom settings". The write click then appends
        // "Driver values" and selects it.
        ui->btnWriteDrvValues->click();
        QCOMPARE(fixture->ConfigurationNames().last(), QString("Driver values"));
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Driver values"));
        ui->btnWriteDrvValues->click();
        // A second click does not add another entry: two built-ins, "Custom settings" and "Driver
        // values" make 4.
        QCOMPARE(ui->cbConfigurations->count(), 4);
    }

    void selectingLowTempChangesOnlyTheTemperatureLimit()
    {
        const DriverSettingsRecord before = TestedDevice().DriverSettings();
        TrajectoryData stored;
        stored.MaxSpeed = 7777;
        stored.MaxAccel = 1234;
        stored.BIN1Steps = -50;
        stored.SmallStep = 25;
        // This gives entry 1 a trajectory block, so applying it must also set the trajectory and
        // its controls.
        fixture->Configurations().SetBlock(1, stored);

        ui->cbConfigurations->setCurrentIndex(1);
        const DriverSettingsRecord& after = TestedDevice().DriverSettings();
        QCOMPARE(after.TemperatureLimit, 45);
        QCOMPARE(ui->sbTempLimit->value(), 45);
        DriverSettingsRecord expected = before;
        expected.TemperatureLimit = 45;
        // Comparing whole settings lists shows the temperature limit is the only field that
        // changed.
        QCOMPARE(DriverCodec::SettingsList(after), DriverCodec::SettingsList(expected));
        QCOMPARE(after.TBLANK, before.TBLANK);
        QCOMPARE(after.TOFF, before.TOFF);
        QCOMPARE(after.DTIME, before.DTIME);

        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 7777);
        QCOMPARE(TestedDevice().Trajectory().MaxAccel, 1234);
        QCOMPARE(TestedDevice().Trajectory().BIN1Steps, -50);
        QCOMPARE(TestedDevice().Trajectory().SmallStep, 25);
        QCOMPARE(ui->sbVmax->value(), 7777);
        QCOMPARE(ui->sbSmallInc->value(), 25);
        // Applying an entry is not an edit.
        QCOMPARE(ui->cbConfigurations->count(), 2);
    }

    // The built-in entries carry the trajectory block the position controls
    // gave at start, so selecting one leaves those controls as they were.
    void builtInEntriesKeepTheStartTrajectory()
    {
        const TrajectoryData start = TestedDevice().Trajectory();
        QVERIFY(start.MaxSpeed != 0);
        const QList<int> shown = {
            ui->sbVmax->value(),          ui->sbAccel->value(),     ui->sbDecel->value(),
            ui->sbPosLimitUpper->value(), ui->sbSmallInc->value(),  ui->sbLargeInc->value(),
            ui->sbBIN1Steps->value(),     ui->sbBIN2Steps->value(), ui->sbPosLimitLower->value()};
        // Entry 0 is the current one at start, so setCurrentIndex(0) alone would not emit. Going
        // to 1 first makes both selections real changes.
        for (int entry : {1, 0}) {
            ui->cbConfigurations->setCurrentIndex(entry);
            const TrajectoryData& t = TestedDevice().Trajectory();
            QCOMPARE(QList<int>({t.MaxSpeed, t.MaxAccel, t.MaxDecel, t.PosLimitUpper, t.SmallStep,
                                 t.LargeStep, t.BIN1Steps, t.BIN2Steps, t.PosLimitLower}),
                     QList<int>({start.MaxSpeed, start.MaxAccel, start.MaxDecel,
                                 start.PosLimitUpper, start.SmallStep, start.LargeStep,
                                 start.BIN1Steps, start.BIN2Steps, start.PosLimitLower}));
            QCOMPARE(QList<int>({ui->sbVmax->value(), ui->sbAccel->value(), ui->sbDecel->value(),
                                 ui->sbPosLimitUpper->value(), ui->sbSmallInc->value(),
                                 ui->sbLargeInc->value(), ui->sbBIN1Steps->value(),
                                 ui->sbBIN2Steps->value(), ui->sbPosLimitLower->value()}),
                     shown);
        }
    }

    void invertedRequestedSpeedIsShownAsItsMagnitude()
    {
        // Block(1) is taken as a copy, changed and stored back with SetBlock.
        TrajectoryData stored = fixture->Configurations().Block(1);
        stored.MaxSpeed = 10000;
        stored.AutoRunInvertDirection = true;
        stored.RequestedSpeed = -3000;
        fixture->Configurations().SetBlock(1, stored);

        ui->cbConfigurations->setCurrentIndex(1);
        QVERIFY(ui->cbInvDirection->isChecked());
        // The slider cannot show a negative speed: it shows the magnitude,
        // and the block keeps the sign.
        QCOMPARE(ui->hsReqSpeed->value(), 3000);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, -3000);
    }

    void listHoldsAtMostAHundredEntries()
    {
        // Entries 0 and 1 are built in, so "entry i" lands at index i. The loop fills indices 2 to
        // capacity − 1, and the last entry upserted is the selected one.
        for (int i = 2; i < configurationCapacity; ++i)
            fixture->Window().UpsertConfiguration(QString("entry %1").arg(i));
        QCOMPARE(ui->cbConfigurations->count(), configurationCapacity);
        QCOMPARE(fixture->Configurations().Count(), configurationCapacity);
        QCOMPARE(ui->cbConfigurations->currentIndex(), configurationCapacity - 1);

        // The refused entry does not undo the edit: the panel and the record keep 99.
        ui->sbTempLimit->setValue(99); // "Custom settings" would be the 101st
        QCOMPARE(ui->cbConfigurations->count(), configurationCapacity);
        QCOMPARE(fixture->Configurations().Count(), configurationCapacity);
        QVERIFY(!fixture->ConfigurationNames().contains("Custom settings"));
        QVERIFY(WindowFixture::LogLines().contains(
            "Configuration list is full (100 entries): \"Custom settings\" was not stored."));
        QCOMPARE(ui->sbTempLimit->value(), 99);

        // An entry that exists is still updated in place.
        fixture->Window().UpsertConfiguration("entry 50");
        QCOMPARE(ui->cbConfigurations->currentIndex(), 50);
        QVERIFY(fixture->Configurations().Texts().at(50).startsWith("entry 50;3;2.2;1.0;99;"));
    }
};

ZORVEK_REGISTER_TEST(DriverSetupPanelTest)
#include "tst_driversetuppanel.moc"
