// The "Driver setup" tab: the widgets and the driver settings record of the
// device object kept in step, the timing read-out, and the read, write and
// reset-faults buttons. Widget updates made here are kept from echoing back
// as edits by ConnectToValueChanged, the panel's one switch for that.

#include "appglobals.h"
#include "config/drivercodec.h"
#include "device/logger.h"
#include "handlerattachment.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "device/operatorprompt.h"

#include <QSpinBox>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {
constexpr int readRequestGapMs = 50;

// Steps of the three timing codes (slider positions), in us.
constexpr double blankingStepUs = 0.02;
constexpr double halfMicrosecondStepUs = 0.5;
constexpr int hundredthsPerMicrosecond = 100;

constexpr int predriverCodeMask = 0x3;

// The full range of the two position-limit boxes, as the form gives it.
constexpr int positionLimitMinimum = -100000000;
constexpr int positionLimitMaximum = 100000000;

bool IsChecked(const QAbstractButton* box)
{
    // A check box counts as checked in any state but unchecked.
    const auto* check = qobject_cast<const QCheckBox*>(box);
    return check ? check->checkState() != Qt::Unchecked : box->isChecked();
}

// Slider position of a blanking time: n / 2 - 1 with n the time as shown
// in hundredths of a us, an odd n halved downward.
int BlankingSlider(double us)
{
    const int hundredths = qRound(us * hundredthsPerMicrosecond);
    return hundredths / 2 - 1;
}

// Slider position of a 0.5 us time: 2 x value - 1, truncated toward zero.
int HalfMicrosecondSlider(double us)
{
    return int(std::trunc(2 * us - 1));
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

// --- The value-change switch -------------------------------------------------

void MainWindow::ConnectToValueChanged(bool state)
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
        for (const auto& feed : feeds) {
            if (state)
                connect(feed.sender, feed.signal, this, SLOT(ControlValueChanged()),
                        Qt::UniqueConnection);
            else
                disconnect(feed.sender, feed.signal, this, SLOT(ControlValueChanged()));
        }
    } catch (...) {
        const QString text = "Unexpected error occured while connecting signals.";
        if (operatorPrompt)
            operatorPrompt->information("Error connecting slot/signals", text);
        if (logger)
            logger->write(text);
    }
}

// --- Edits -------------------------------------------------------------------

void MainWindow::ControlValueChanged()
{
    ConnectToValueChanged(false);
    ControlValues2DrvSettings();
    CheckEnableConstraints();
    if (IsChecked(ui->cbAutoApplyChanges))
        zorvekDrv.WriteDriverValues();
    ListValues();
    UpsertConfiguration("Custom settings");
    ConnectToValueChanged(true);
}

void MainWindow::ControlValues2DrvSettings()
{
    DriverSettingsRecord& s = zorvekDrv.DriverSettings;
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
}

void MainWindow::DrvSettings2ControlValues()
{
    ConnectToValueChanged(false);
    ConnectToPositionValueChanged(false);
    // Applying a whole block sends nothing: the by-name refreshes of the
    // limit and speed boxes would otherwise send it half-loaded.
    ConnectToPositionByNameHandlers(false);
    // The widgets are set from copies taken now: handlers that run on the
    // way (the DC-motor group's mode switch, the position panel's by-name
    // refreshes) read half-loaded widgets back into the records, and values
    // not yet shown would be lost.
    const DriverSettingsRecord s = zorvekDrv.DriverSettings;
    const TrajectoryData t = zorvekDrv.Trajectory;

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
    TrajectoryData& block = zorvekDrv.Trajectory;
    const TrajectoryData now = block;
    block = t;
    block.TargetPosition = now.TargetPosition;
    block.CurrentPosition = now.CurrentPosition;
    block.CurrentSpeed = now.CurrentSpeed;
    // One refresh with everything shown: the target controls span the new
    // limits and the speed page its new range.
    RefreshTrajectoryControls();
    ConnectToPositionByNameHandlers(true);

    ui->cbStepMode->setEnabled(!IsChecked(ui->cbDCMotorMode));

    AttachHandler(ui->gbPWMControl, SIGNAL(toggled(bool)), this,
                  SLOT(on_gbPWMControl_toggled(bool)), false);
    ui->gbPWMControl->setChecked(IsChecked(ui->cbDCMotorMode));
    AttachHandler(ui->gbPWMControl, SIGNAL(toggled(bool)), this,
                  SLOT(on_gbPWMControl_toggled(bool)), true);

    ui->leDriverName->setText(s.DriverName);
    ui->sbI2CAddress->setValue(s.I2CAddress);
    ui->cbModbusConfig->setCurrentIndex(s.ModbusConfig);

    ControlValues2DrvSettings();
    ListValues();
    ConnectToValueChanged(true);
    ConnectToPositionValueChanged(true);
}

// --- The mode interlock ------------------------------------------------------

void MainWindow::CheckEnableConstraints()
{
    const DriverSettingsRecord& s = zorvekDrv.DriverSettings;
    const bool P = s.PWMMode;
    const bool B = s.BINxButtonsMode;
    const bool A = s.AutoRunMode;

    ui->gbStepMode->setEnabled(!A && !P);
    ui->cbEnableBINxUpDown->setEnabled(!A && !P);
    ui->cbEnableAutoRun->setEnabled(!B && !P);
    ui->tabStepDirControl->setEnabled(!B && !P && !A);
    ui->tabPositionControl->setEnabled(!P);
    ui->tabPWMControl->setEnabled(!A && !B);
    ui->tabInternalNavigation->setEnabled(!B && !A);
    ui->tabExternalNavigation->setEnabled(!A);
    ui->tabSpeedMode->setEnabled(!B);
    // A change of the group's state runs the DC-motor mode switch.
    ui->gbPWMControl->setChecked(P);
    ui->cbDCMotorMode->setEnabled(!A && !B);
    ui->cbEnableBINxButtonsPosCtrl->setChecked(B);
    ui->cbEnableAutoRunPosCtrl->setChecked(A);

    const bool standAlone = A || B;
    for (QWidget* target :
         {static_cast<QWidget*>(ui->sbFinPos), static_cast<QWidget*>(ui->sbPosLimitLower),
          static_cast<QWidget*>(ui->sbPosLimitUpper), static_cast<QWidget*>(ui->vsFinPos)})
        target->setEnabled(!standAlone);
    for (QWidget* bin :
         {static_cast<QWidget*>(ui->btnTestBIN1), static_cast<QWidget*>(ui->btnTestBIN2),
          static_cast<QWidget*>(ui->sbBIN1Steps), static_cast<QWidget*>(ui->sbBIN2Steps)})
        bin->setEnabled(standAlone);
    ui->cbDCMotorMode->setEnabled(!standAlone);
    ui->btnSetDefault->setEnabled(!standAlone);
    if (P)
        ui->btnSetDefault->setEnabled(false);
}

// --- Timing read-out and register listing ------------------------------------

void MainWindow::ListValues()
{
    const ZorvekDRV& d = zorvekDrv;
    const DriverSettingsRecord& s = d.DriverSettings;
    const double DT = d.DeadTimeNs[s.DTIME & predriverCodeMask];
    const double TD = d.GateDriveTimeNs[s.TDRIVE & predriverCodeMask];
    const double ID = d.GateDriveCurrentMa[s.IDRIVE & predriverCodeMask];
    const double Q = d.GateChargeNc;
    const double TB = s.BlankingTime;
    const double TO = s.FixedOffTime;
    const double TM = s.MixedDecayTime;
    // Estimated PWM frequency in Hz: one period is two dead times, the
    // blanking time and the fixed off time.
    const double f = 1e9 / (2 * DT + 1000 * TB + 1000 * TO);

    QPlainTextEdit* pane = ui->pteRegistersValues;
    pane->clear();
    pane->appendPlainText(QString::asprintf(
        "IDRIVE > Q / RT == %0.1fmA > %0.1fnC / %0.1fns = %0.1fmA", ID, Q, DT, 1000 * Q / DT));
    pane->appendPlainText(QString::asprintf("TDRIVE > 2 x RT == %0.1fns > %0.1fns", TD, 2 * DT));
    pane->appendPlainText(QString::asprintf(
        "DTIME = %0.1fns, TBLANK = %0.0fns, TOFF = %0.0fns, (TDECAY = %0.0fns) >> fPWM ~ %0.1fkHz",
        DT, 1000 * TB, 1000 * TO, 1000 * TM, f / 1000));
    pane->appendPlainText(QString::asprintf("Q < 20mA/4xfPWM == %0.1fnC", 0.02 / (4 * f) * 1e9));
    pane->appendPlainText(zorvekDrv.DrvSettings2List());
    zorvekDrv.DrvSettings2Registers();
    pane->appendPlainText(zorvekDrv.Registers2List());

    ui->lblTblank->setText(QString::asprintf("%0.2fus", TB));
    ui->lblTdecay->setText(QString::asprintf("%0.1fus", TM));
    ui->lblToff->setText(QString::asprintf("%0.1fus", TO));
    ui->lblTon->setText(QString::asprintf("%0.2fus < ", std::max(TD / 1000, TB)));
}

void MainWindow::DisplayDrvValues()
{
    DrvSettings2ControlValues();
    ListValues();
    UpsertConfiguration("Driver values");
}

// --- Slider and spin box pairs -----------------------------------------------
// Each handler detaches the opposite handler of its pair while it sets the
// other widget, so the pair does not bounce; ControlValueChanged stays
// attached to the sliders, the only ones of the pair that feed it.

void MainWindow::on_hsBlankingTime_valueChanged()
{
    const char* opposite = SLOT(on_dsbBlankingTime_valueChanged(double));
    AttachHandler(ui->dsbBlankingTime, SIGNAL(valueChanged(double)), this, opposite, false);
    ui->dsbBlankingTime->setValue((ui->hsBlankingTime->value() + 1) * blankingStepUs);
    AttachHandler(ui->dsbBlankingTime, SIGNAL(valueChanged(double)), this, opposite, true);
}

void MainWindow::on_dsbBlankingTime_valueChanged(double value)
{
    const char* opposite = SLOT(on_hsBlankingTime_valueChanged());
    AttachHandler(ui->hsBlankingTime, SIGNAL(valueChanged(int)), this, opposite, false);
    ui->hsBlankingTime->setValue(BlankingSlider(value));
    AttachHandler(ui->hsBlankingTime, SIGNAL(valueChanged(int)), this, opposite, true);
}

void MainWindow::on_hsFixedOffTime_valueChanged()
{
    const char* opposite = SLOT(on_dsbFixedOffTime_valueChanged(double));
    AttachHandler(ui->dsbFixedOffTime, SIGNAL(valueChanged(double)), this, opposite, false);
    ui->dsbFixedOffTime->setValue((ui->hsFixedOffTime->value() + 1) * halfMicrosecondStepUs);
    AttachHandler(ui->dsbFixedOffTime, SIGNAL(valueChanged(double)), this, opposite, true);
    // The mixed decay time never outlasts the fixed off time.
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsMixedDecayTime->setValue(ui->hsFixedOffTime->value());
}

void MainWindow::on_dsbFixedOffTime_valueChanged(double value)
{
    const char* opposite = SLOT(on_hsFixedOffTime_valueChanged());
    AttachHandler(ui->hsFixedOffTime, SIGNAL(valueChanged(int)), this, opposite, false);
    ui->hsFixedOffTime->setValue(HalfMicrosecondSlider(value));
    AttachHandler(ui->hsFixedOffTime, SIGNAL(valueChanged(int)), this, opposite, true);
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsMixedDecayTime->setValue(ui->hsFixedOffTime->value());
}

void MainWindow::on_hsMixedDecayTime_valueChanged()
{
    const char* opposite = SLOT(on_dsbMixedDecayTime_valueChanged(double));
    AttachHandler(ui->dsbMixedDecayTime, SIGNAL(valueChanged(double)), this, opposite, false);
    ui->dsbMixedDecayTime->setValue((ui->hsMixedDecayTime->value() + 1) * halfMicrosecondStepUs);
    AttachHandler(ui->dsbMixedDecayTime, SIGNAL(valueChanged(double)), this, opposite, true);
    // A longer mixed decay time pushes the fixed off time up with it.
    if (ui->hsMixedDecayTime->value() > ui->hsFixedOffTime->value())
        ui->hsFixedOffTime->setValue(ui->hsMixedDecayTime->value());
}

void MainWindow::on_dsbMixedDecayTime_valueChanged(double value)
{
    const char* opposite = SLOT(on_hsMixedDecayTime_valueChanged());
    AttachHandler(ui->hsMixedDecayTime, SIGNAL(valueChanged(int)), this, opposite, false);
    ui->hsMixedDecayTime->setValue(HalfMicrosecondSlider(value));
    AttachHandler(ui->hsMixedDecayTime, SIGNAL(valueChanged(int)), this, opposite, true);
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
    ConnectToValueChanged(false);
    ui->dsbFSCurrent->setValue(0.0);
    ConnectToValueChanged(true);
    zorvekDrv.DelayMs(readRequestGapMs);
    zorvekDrv.GetDriverValues();
    zorvekDrv.DelayMs(readRequestGapMs);
    zorvekDrv.GetDriverName();
}

// Values refused by the last check (logged) are neither named nor saved in
// the module: the button writes all or nothing.
void MainWindow::on_btnWriteDrvValues_clicked()
{
    ControlValues2DrvSettings();
    if (!zorvekDrv.WriteDriverValues())
        return;
    zorvekDrv.SetDriverName(ui->leDriverName->text());
    zorvekDrv.SaveDriverValues();
    UpsertConfiguration("Driver values");
}

void MainWindow::on_btnResetFaults_clicked()
{
    zorvekDrv.ResetFaults();
}
