// The "Driver setup" tab: the widgets and the driver settings record of the
// device object kept in step, the timing read-out, and the read, write and
// reset-faults buttons. Widget updates made here are kept from echoing back
// as edits by the window's echo guards (app/echoguard.h); the panel's switch
// for ControlValueChanged is ConnectToValueChanged.

#include "config/drivercodec.h"
#include "config/modeinterlock.h"
#include "config/settingslimits.h"
#include "config/setuprules.h"
#include "config/timingreadout.h"
#include "control/modulecontroller.h"
#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "device/operatorprompt.h"

#include <QSpinBox>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
// The full range of the two position-limit boxes, as the form gives it.
constexpr int positionLimitMinimum = -ValueLimits::positionRange;
constexpr int positionLimitMaximum = ValueLimits::positionRange;

bool IsChecked(const QAbstractButton* box)
{
    // A check box counts as checked in any state but unchecked.
    const auto* check = qobject_cast<const QCheckBox*>(box);
    return check ? check->checkState() != Qt::Unchecked : box->isChecked();
}

} // namespace

// --- Start-up ----------------------------------------------------------------

void MainWindow::FillDriverSetupLists()
{
    ui->cbStepMode->clear();
    ui->cbStepMode->addItems({"Full-step", "Half step", "1/4 step", "1/8 step", "1/16 step",
                              "1/32 step", "1/64 step", "1/128 step", "1/256 step"});
    ui->cbDecayMode->clear();
    ui->cbDecayMode->addItems(
        {"0-Force slow decay at all times",
         "1-Slow decay for increasing current, mixed decay for decreasing current (indexer mode "
         "only)",
         "2-Force fast decay at all times", "3-Use mixed decay at all times",
         "4-Slow decay for increasing current, auto mixed decay for decreasing current (indexer "
         "mode only)",
         "5-Use auto mixed decay at all times"});
}

// --- The value-change feeds and their switch ----------------------------------

// Made once at start-up, after the by-name slots: a slider's pair handler
// runs before ControlValueChanged, so that the record takes the time its
// box shows after the slider moved.
void MainWindow::ConnectValueChangeFeeds()
{
    // The panel's sixteen value-change signals, in this order.
    const struct
    {
        QObject* sender;
        const char* signal;
    } feeds[] = {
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
    try {
        for (const auto& feed : feeds)
            connect(feed.sender, feed.signal, this, SLOT(ControlValueChanged()),
                    Qt::UniqueConnection);
    } catch (...) {
        const QString text = "Unexpected error occured while connecting signals.";
        if (operatorPrompt)
            operatorPrompt->information("Error connecting slot/signals", text);
        if (logger)
            logger->write(text);
    }
}

void MainWindow::ConnectToValueChanged(bool state)
{
    if (state)
        echo.valueChange.Lower();
    else
        echo.valueChange.Raise();
}

// --- Edits -------------------------------------------------------------------

void MainWindow::ControlValueChanged()
{
    if (echo.valueChange.IsRaised())
        return;
    // The interlock and the upsert below set widgets of this panel.
    EchoGuard::Scope quiet(echo.valueChange);
    ControlValues2DrvSettings();
    // The interlock may switch the DC-motor mode, which sends first.
    CheckEnableConstraints();
    controller->DriverSettingsEdited();
    ListValues();
    UpsertConfiguration("Custom settings");
}

void MainWindow::ControlValues2DrvSettings()
{
    DriverSettingsRecord s = controller->Settings();
    const DriverCodec::PredriverCodes codes =
        DriverCodec::PredriverCodesFor(ui->cbPredriverSpeed->currentIndex());
    s.DTIME = codes.DTIME;
    s.TDRIVE = codes.TDRIVE;
    s.IDRIVE = codes.IDRIVE;
    s.StepMode = ui->cbStepMode->currentIndex();
    s.FullScaleCurrent = ui->dsbFSCurrent->value();
    s.IdleCurrent = ui->dsbIdleCurrent->value();
    s.TemperatureLimit = ui->sbTempLimit->value();
    s.ReducedCurrent = ui->dsbReducedCurrent->value();
    s.PredriverSpeed = ui->cbPredriverSpeed->currentIndex();
    s.DecayMode = ui->cbDecayMode->currentIndex();
    s.BlankingTime = ui->dsbBlankingTime->value();
    s.AdaptiveBlanking = ui->cbAdaptiveBlanking->currentIndex();
    s.MixedDecayTime = ui->dsbMixedDecayTime->value();
    s.FixedOffTime = ui->dsbFixedOffTime->value();
    s.PWMMode = IsChecked(ui->cbDCMotorMode);
    s.BINxButtonsMode = IsChecked(ui->cbEnableBINxUpDown);
    s.AutoRunMode = IsChecked(ui->cbEnableAutoRun);
    s.TBLANK = ui->hsBlankingTime->value();
    s.TDECAY = ui->hsMixedDecayTime->value();
    s.TOFF = ui->hsFixedOffTime->value();
    s.DriverName = ui->leDriverName->text();
    s.I2CAddress = ui->sbI2CAddress->value();
    s.ModbusConfig = ui->cbModbusConfig->currentIndex();
    controller->KeepDriverSettings(s);
}

// The controller has taken a block in and sends what a change of mode asks
// for once it is shown: the DC-motor group shows the mode without switching.
void MainWindow::ShowLoadedBlock()
{
    EchoGuard::Scope quietModeSwitch(echo.pwmModeSwitch);
    ShowDrvSettings();
}

void MainWindow::ShowDrvSettings()
{
    EchoGuard::Scope quietEdits(echo.valueChange);
    EchoGuard::Scope quietFanIn(echo.positionFanIn);
    // Applying a whole block sends nothing: the by-name refreshes of the
    // limit and speed boxes would otherwise send it half-loaded.
    EchoGuard::Scope quietBlock(echo.positionBlockLoad);
    // The widgets are set from copies taken now: handlers that run on the
    // way (the DC-motor group's mode switch, the position panel's by-name
    // refreshes) read half-loaded widgets back into the records, and values
    // not yet shown would be lost.
    const DriverSettingsRecord s = controller->Settings();
    const TrajectoryData t = controller->Trajectory();

    ui->cbStepMode->setCurrentIndex(s.StepMode);
    ui->dsbFSCurrent->setValue(s.FullScaleCurrent);
    ui->dsbIdleCurrent->setValue(s.IdleCurrent);
    ui->sbTempLimit->setValue(s.TemperatureLimit);
    ui->dsbReducedCurrent->setValue(s.ReducedCurrent);
    ui->cbPredriverSpeed->setCurrentIndex(s.PredriverSpeed);
    ui->cbDecayMode->setCurrentIndex(s.DecayMode);
    ui->dsbBlankingTime->setValue(s.BlankingTime);
    ui->cbAdaptiveBlanking->setCurrentIndex(s.AdaptiveBlanking);
    ui->dsbMixedDecayTime->setValue(s.MixedDecayTime);
    ui->dsbFixedOffTime->setValue(s.FixedOffTime);

    // The position panel's toggle handlers copy the two boxes into
    // cbEnableBINxUpDown and cbEnableAutoRun.
    ui->cbDCMotorMode->setChecked(s.PWMMode);
    ui->cbEnableBINxButtonsPosCtrl->setChecked(s.BINxButtonsMode);
    ui->cbEnableAutoRunPosCtrl->setChecked(s.AutoRunMode);

    CheckEnableConstraints();

    if (s.PWMMode) {
        ui->cbEnableBINxButtonsPosCtrl->setChecked(false);
        ui->cbEnableBINxUpDown->setEnabled(false);
        ui->cbDCMotorMode->setEnabled(true);
    }
    ui->tabPositionControl->setEnabled(!s.PWMMode);

    ui->sbVmax->setValue(t.MaxSpeed);
    ui->sbAccel->setValue(t.MaxAccel);
    ui->sbDecel->setValue(t.MaxDecel);
    ui->cbEnableEndSwitch->setChecked(t.EnableEndSwitch);
    ui->cbNCTypeEndSwitch->setChecked(t.NCTypeSwitch);
    // Each limit box stops at the other's value. With the refreshes detached
    // nothing narrows them on the way, so both get their full range while
    // the block's limits go in; the refresh below narrows them again.
    for (QSpinBox* box : {ui->sbPosLimitLower, ui->sbPosLimitUpper})
        box->setRange(positionLimitMinimum, positionLimitMaximum);
    ui->sbPosLimitLower->setValue(t.PosLimitLower);
    ui->sbPosLimitUpper->setValue(t.PosLimitUpper);
    ui->sbSmallInc->setValue(t.SmallStep);
    ui->sbLargeInc->setValue(t.LargeStep);
    ui->sbBIN1Steps->setValue(t.BIN1Steps);
    ui->sbBIN2Steps->setValue(t.BIN2Steps);
    ui->cbInvDirection->setChecked(t.AutoRunInvertDirection);
    // The block holds the auto-run speed signed by its direction; the
    // slider only has room for the magnitude (cbInvDirection shows the sign).
    ui->hsReqSpeed->setValue(qAbs(t.RequestedSpeed));
    // The block keeps what was shown; the target and the live position
    // and speed stay as they are.
    const TrajectoryData& now = controller->Trajectory();
    TrajectoryData block = t;
    block.TargetPosition = now.TargetPosition;
    block.CurrentPosition = now.CurrentPosition;
    block.CurrentSpeed = now.CurrentSpeed;
    controller->KeepTrajectory(block);
    // One refresh with everything shown: the target controls span the new
    // limits and the speed page its new range.
    RefreshTrajectoryControls();

    ui->cbStepMode->setEnabled(!IsChecked(ui->cbDCMotorMode));

    ui->gbPWMControl->setChecked(IsChecked(ui->cbDCMotorMode));

    ui->leDriverName->setText(s.DriverName);
    ui->sbI2CAddress->setValue(s.I2CAddress);
    ui->cbModbusConfig->setCurrentIndex(s.ModbusConfig);

    ControlValues2DrvSettings();
    ListValues();
}

// --- The mode interlock ------------------------------------------------------

void MainWindow::CheckEnableConstraints()
{
    const DriverSettingsRecord& s = controller->Settings();
    const ModeInterlock m = controller->Interlock();

    ui->gbStepMode->setEnabled(m.stepModeGroup);
    ui->cbEnableBINxUpDown->setEnabled(m.binxUpDownBox);
    ui->cbEnableAutoRun->setEnabled(m.autoRunBox);
    ui->tabStepDirControl->setEnabled(m.stepDirPage);
    ui->tabPositionControl->setEnabled(m.positionPage);
    ui->tabPWMControl->setEnabled(m.pwmPage);
    ui->tabInternalNavigation->setEnabled(m.internalNavigationPage);
    ui->tabExternalNavigation->setEnabled(m.externalNavigationPage);
    ui->tabSpeedMode->setEnabled(m.speedModePage);
    // A change of the group's state runs the DC-motor mode switch.
    ui->gbPWMControl->setChecked(s.PWMMode);
    ui->cbDCMotorMode->setEnabled(m.dcMotorBox);
    ui->cbEnableBINxButtonsPosCtrl->setChecked(s.BINxButtonsMode);
    ui->cbEnableAutoRunPosCtrl->setChecked(s.AutoRunMode);

    for (QWidget* target :
         {static_cast<QWidget*>(ui->sbFinPos), static_cast<QWidget*>(ui->sbPosLimitLower),
          static_cast<QWidget*>(ui->sbPosLimitUpper), static_cast<QWidget*>(ui->vsFinPos)})
        target->setEnabled(m.targetControls);
    for (QWidget* bin :
         {static_cast<QWidget*>(ui->btnTestBIN1), static_cast<QWidget*>(ui->btnTestBIN2),
          static_cast<QWidget*>(ui->sbBIN1Steps), static_cast<QWidget*>(ui->sbBIN2Steps)})
        bin->setEnabled(m.binControls);
    // The handlers above may have changed these: the interlock has the last word.
    ui->cbDCMotorMode->setEnabled(m.dcMotorBox);
    ui->btnSetDefault->setEnabled(m.setDefaultButton);
}

// --- Timing read-out and register listing ------------------------------------

void MainWindow::ListValues()
{
    const TimingReadout readout = TimingReadoutOf(controller->Settings());
    QPlainTextEdit* pane = ui->pteRegistersValues;
    pane->clear();
    for (const QString& line : readout.checks)
        pane->appendPlainText(line);
    pane->appendPlainText(controller->Device().DrvSettings2List());
    controller->Device().DrvSettings2Registers();
    pane->appendPlainText(controller->Device().Registers2List());

    ui->lblTblank->setText(readout.blanking);
    ui->lblTdecay->setText(readout.mixedDecay);
    ui->lblToff->setText(readout.fixedOff);
    ui->lblTon->setText(readout.onTime);
}

void MainWindow::DisplayDrvValues()
{
    ListValues();
    UpsertConfiguration("Driver values");
}

// --- Slider and spin box pairs -----------------------------------------------
// Each handler keeps the opposite handler of its pair quiet while it sets the
// other widget, so the pair does not bounce; ControlValueChanged still runs
// for the sliders, the only ones of the pair that feed it.

void MainWindow::on_hsBlankingTime_valueChanged()
{
    if (echo.blankingPair.IsRaised())
        return;
    EchoGuard::Scope quiet(echo.blankingPair);
    ui->dsbBlankingTime->setValue((ui->hsBlankingTime->value() + 1) * SetupRules::blankingStepUs);
}

void MainWindow::on_dsbBlankingTime_valueChanged(double value)
{
    if (echo.blankingPair.IsRaised())
        return;
    EchoGuard::Scope quiet(echo.blankingPair);
    ui->hsBlankingTime->setValue(SetupRules::BlankingCode(value));
}

void MainWindow::on_hsFixedOffTime_valueChanged()
{
    if (echo.fixedOffPair.IsRaised())
        return;
    {
        EchoGuard::Scope quiet(echo.fixedOffPair);
        ui->dsbFixedOffTime->setValue((ui->hsFixedOffTime->value() + 1) *
                                      SetupRules::halfMicrosecondStepUs);
    }
    // The mixed decay time never outlasts the fixed off time.
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsMixedDecayTime->setValue(ui->hsFixedOffTime->value());
}

void MainWindow::on_dsbFixedOffTime_valueChanged(double value)
{
    if (echo.fixedOffPair.IsRaised())
        return;
    {
        EchoGuard::Scope quiet(echo.fixedOffPair);
        ui->hsFixedOffTime->setValue(SetupRules::HalfMicrosecondCode(value));
    }
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsMixedDecayTime->setValue(ui->hsFixedOffTime->value());
}

void MainWindow::on_hsMixedDecayTime_valueChanged()
{
    if (echo.mixedDecayPair.IsRaised())
        return;
    {
        EchoGuard::Scope quiet(echo.mixedDecayPair);
        ui->dsbMixedDecayTime->setValue((ui->hsMixedDecayTime->value() + 1) *
                                        SetupRules::halfMicrosecondStepUs);
    }
    // A longer mixed decay time pushes the fixed off time up with it.
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsFixedOffTime->setValue(ui->hsMixedDecayTime->value());
}

void MainWindow::on_dsbMixedDecayTime_valueChanged(double value)
{
    if (echo.mixedDecayPair.IsRaised())
        return;
    {
        EchoGuard::Scope quiet(echo.mixedDecayPair);
        ui->hsMixedDecayTime->setValue(SetupRules::HalfMicrosecondCode(value));
    }
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsFixedOffTime->setValue(ui->hsMixedDecayTime->value());
}

// --- Buttons and the advanced group ------------------------------------------

void MainWindow::on_cbEnableAdvancedDriverSetup_stateChanged(int state)
{
    ui->gbAdvancedDriverSetup->setEnabled(state != Qt::Unchecked);
}

// The replies arrive later through the receive tick and end in
// DisplayDrvValues; until then the name is empty and the full-scale current
// shows 0.0, while the record keeps its values.
void MainWindow::on_btnReadDrvValues_clicked()
{
    ui->leDriverName->clear();
    {
        EchoGuard::Scope quiet(echo.valueChange);
        ui->dsbFSCurrent->setValue(0.0);
    }
    controller->ReadDriverValues();
}

// Values refused by the last check (logged) or not taken by a busy link are
// neither named nor saved in the module: the button writes all or nothing.
// Without a module there is nothing to name or save; the record and the
// entry "Driver values" still take the panel's values.
void MainWindow::on_btnWriteDrvValues_clicked()
{
    ControlValues2DrvSettings();
    const ZorvekDRV::ValuesWrite outcome = controller->WriteDriverValues();
    if (outcome == ZorvekDRV::ValuesWrite::Written || outcome == ZorvekDRV::ValuesWrite::NoModule)
        UpsertConfiguration("Driver values");
}

void MainWindow::on_btnResetFaults_clicked()
{
    controller->ResetFaults();
}
