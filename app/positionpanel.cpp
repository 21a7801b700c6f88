// The "Auto control" tab: the trajectory block, its limits, the navigation
// buttons and the auto-run speed page. Every change runs one refresh,
// TrajDataChanged, which reads the controls into the block and, with
// "Auto update", sends it to the module (command 177).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "control/modulecontroller.h"
#include "device/logger.h"
#include "motion/motiontexts.h"

#include <QMessageBox>

#include <cstdlib>

namespace {
constexpr int speedSingleStepsPerRange = 20;

// The block's target and requested speed, changed on a copy; the refresh
// that follows shows them as the controller holds them.
void KeepTargetPosition(ModuleController& controller, qint64 position)
{
    TrajectoryData block = controller.Trajectory();
    block.TargetPosition = qint32(qBound(qint64(INT32_MIN), position, qint64(INT32_MAX)));
    controller.KeepTrajectory(block);
}

void KeepRequestedSpeed(ModuleController& controller, qint32 speed)
{
    TrajectoryData block = controller.Trajectory();
    block.RequestedSpeed = speed;
    controller.KeepTrajectory(block);
}

struct FanIn
{
    QObject* sender;
    const char* signal;
    const char* slot;
};
} // namespace

// Made once at start-up, after the by-name slots: hsReqSpeed's by-name slot
// takes the new speed into the block before the fan-in refreshes with it.
void MainWindow::ConnectPositionFanIn()
{
    // vsFinPos and sbFinPos feed the fan-in through their by-name slots,
    // which are connected already: the unique connection adds nothing.
    const FanIn fanIn[] = {
        {ui->vsFinPos, SIGNAL(valueChanged(int)), SLOT(on_vsFinPos_valueChanged())},
        {ui->sbFinPos, SIGNAL(valueChanged(int)), SLOT(on_sbFinPos_valueChanged(int))},
        {ui->sbVmax, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->sbAccel, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->sbDecel, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->cbEnableEndSwitch, SIGNAL(stateChanged(int)), SLOT(PositionValueChanged())},
        {ui->cbNCTypeEndSwitch, SIGNAL(stateChanged(int)), SLOT(PositionValueChanged())},
        {ui->cbEnableBINxButtonsPosCtrl, SIGNAL(stateChanged(int)), SLOT(PositionValueChanged())},
        {ui->cbEnableAutoRunPosCtrl, SIGNAL(stateChanged(int)), SLOT(PositionValueChanged())},
        {ui->sbBIN1Steps, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->sbBIN2Steps, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->sbSmallInc, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->sbLargeInc, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
        {ui->cbInvDirection, SIGNAL(stateChanged(int)), SLOT(PositionValueChanged())},
        {ui->hsReqSpeed, SIGNAL(valueChanged(int)), SLOT(PositionValueChanged())},
    };
    try {
        for (const FanIn& link : fanIn)
            connect(link.sender, link.signal, this, link.slot,
                    Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
    } catch (...) {
        const QString text =
            "Unexpected error occured while connecting signals for position changed.";
        QMessageBox::information(nullptr, "Error connecting slot/signals", text, QMessageBox::Ok);
        if (logger)
            logger->write(text);
    }
}

// Suspends (false) or resumes (true) the fan-in. Suspensions nest: a
// refresh that runs again from inside another one leaves the fan-in
// suspended until the outer one ends.
void MainWindow::ConnectToPositionValueChanged(bool state)
{
    if (state)
        echo.positionFanIn.Lower();
    else
        echo.positionFanIn.Raise();
}

// The fan-in's way into the refresh; the refresh called directly (by the
// by-name slots and the navigation buttons) does not pass here.
void MainWindow::PositionValueChanged()
{
    if (echo.positionFanIn.IsRaised())
        return;
    TrajDataChanged();
}

void MainWindow::TrajDataChanged()
{
    RefreshTrajectoryControls();
    controller->TrajectoryEdited();
}

void MainWindow::RefreshTrajectoryControls()
{
    // The refresh's own writes into the fan-in's senders do not refresh again.
    EchoGuard::Scope quiet(echo.positionFanIn);

    // A widget write below may refresh again by name (a clamped box) and
    // change the block: what is read after one comes from the live block,
    // and what is changed goes back before the next.
    const TrajectoryData& live = controller->Trajectory();
    TrajectoryData traj = live;
    traj.MaxSpeed = ui->sbVmax->value();
    traj.MaxAccel = ui->sbAccel->value();
    traj.MaxDecel = ui->sbDecel->value();
    traj.PosLimitUpper = ui->sbPosLimitUpper->value();
    traj.PosLimitLower = ui->sbPosLimitLower->value();
    traj.SmallStep = ui->sbSmallInc->value();
    traj.LargeStep = ui->sbLargeInc->value();
    controller->KeepTrajectory(traj);

    // The target controls span exactly the limits, and neither limit box
    // can pass the other. A clamped limit box refreshes again by name.
    const qint32 upper = traj.PosLimitUpper;
    const qint32 lower = traj.PosLimitLower;
    ui->vsFinPos->setMaximum(upper);
    ui->sbFinPos->setMaximum(upper);
    ui->sbPosLimitLower->setMaximum(upper);
    ui->vsFinPos->setMinimum(lower);
    ui->sbFinPos->setMinimum(lower);
    ui->sbPosLimitUpper->setMinimum(lower);

    ui->cbNCTypeEndSwitch->setEnabled(ui->cbEnableEndSwitch->isChecked());

    // The spin box clamps the target into the limits.
    ui->sbFinPos->setValue(live.TargetPosition);
    ui->vsFinPos->setValue(live.TargetPosition);
    traj = live;
    traj.TargetPosition = ui->sbFinPos->value();

    DriverSettingsRecord settings = controller->Settings();
    traj.EnableEndSwitch = ui->cbEnableEndSwitch->isChecked();
    traj.NCTypeSwitch = ui->cbNCTypeEndSwitch->isChecked();
    settings.BINxButtonsMode = ui->cbEnableBINxButtonsPosCtrl->isChecked();
    traj.BIN1Steps = ui->sbBIN1Steps->value();
    traj.BIN2Steps = ui->sbBIN2Steps->value();
    traj.AutoRunInvertDirection = ui->cbInvDirection->isChecked();

    // The speed page's range keeps the requested speed within MaxSpeed
    // either way; the block holds what the page shows.
    const qint32 magnitude = qMin(std::abs(traj.RequestedSpeed), traj.MaxSpeed);
    traj.RequestedSpeed = traj.AutoRunInvertDirection ? -magnitude : magnitude;

    ui->lblAutoRunActualSpeed->setText(MotionTexts::AutoRunSpeedText(traj.RequestedSpeed));

    settings.AutoRunMode = ui->cbEnableAutoRunPosCtrl->isChecked();
    controller->KeepTrajectory(traj);
    controller->KeepDriverSettings(settings);

    // A narrowed range clamps the speed controls, whose by-name slots
    // refresh again; the block is read afresh after each write.
    ui->hsReqSpeed->setMaximum(live.MaxSpeed);
    ui->sbReqSpeed->setMaximum(live.MaxSpeed);
    ui->hsReqSpeed->setSingleStep(live.MaxSpeed / speedSingleStepsPerRange);
    ui->hsReqSpeed->setValue(std::abs(live.RequestedSpeed));
    ui->sbReqSpeed->setValue(std::abs(live.RequestedSpeed));
}

void MainWindow::on_vsFinPos_valueChanged()
{
    if (echo.positionFanIn.IsRaised())
        return;
    KeepTargetPosition(*controller, ui->vsFinPos->value());
    TrajDataChanged();
}

void MainWindow::on_sbFinPos_valueChanged(int)
{
    if (echo.positionFanIn.IsRaised())
        return;
    KeepTargetPosition(*controller, ui->sbFinPos->value());
    TrajDataChanged();
}

// The limit and requested-speed boxes refresh by name, also from inside a
// refresh that clamped them. While a whole block is loaded into the controls
// (ShowDrvSettings) they stay quiet, so that nothing is sent
// half-loaded; one refresh follows when everything shows.
void MainWindow::on_sbPosLimitUpper_valueChanged(int)
{
    if (echo.positionBlockLoad.IsRaised())
        return;
    TrajDataChanged();
}

void MainWindow::on_sbPosLimitLower_valueChanged(int)
{
    if (echo.positionBlockLoad.IsRaised())
        return;
    TrajDataChanged();
}

// The navigation buttons step the stored target; the refresh clamps a step
// past a limit onto the limit.
void MainWindow::on_btnLargDec_clicked()
{
    KeepTargetPosition(*controller,
                       qint64(controller->Trajectory().TargetPosition) - ui->sbLargeInc->value());
    TrajDataChanged();
}

void MainWindow::on_btnSmallDec_clicked()
{
    KeepTargetPosition(*controller,
                       qint64(controller->Trajectory().TargetPosition) - ui->sbSmallInc->value());
    TrajDataChanged();
}

void MainWindow::on_btnSmallInc_clicked()
{
    KeepTargetPosition(*controller,
                       qint64(controller->Trajectory().TargetPosition) + ui->sbSmallInc->value());
    TrajDataChanged();
}

void MainWindow::on_btnLargInc_clicked()
{
    KeepTargetPosition(*controller,
                       qint64(controller->Trajectory().TargetPosition) + ui->sbLargeInc->value());
    TrajDataChanged();
}

void MainWindow::on_hsReqSpeed_valueChanged()
{
    if (echo.positionBlockLoad.IsRaised())
        return;
    KeepRequestedSpeed(*controller, ui->hsReqSpeed->value());
    TrajDataChanged();
}

void MainWindow::on_sbReqSpeed_valueChanged(int)
{
    if (echo.positionBlockLoad.IsRaised())
        return;
    KeepRequestedSpeed(*controller, ui->sbReqSpeed->value());
    TrajDataChanged();
}

void MainWindow::on_btnWriteTraj_clicked()
{
    controller->WriteTrajectory();
}

void MainWindow::on_btnStopTraj_clicked()
{
    controller->StopTrajectory();
}

void MainWindow::on_btnZeroCurPos_clicked()
{
    controller->SetHome();
}

// The controller moved the target itself: the two target controls show it.
void MainWindow::ShowTargetPosition()
{
    EchoGuard::Scope quiet(echo.positionFanIn);
    ui->sbFinPos->setValue(controller->Trajectory().TargetPosition);
    ui->vsFinPos->setValue(controller->Trajectory().TargetPosition);
}

void MainWindow::on_btnTestBIN1_clicked()
{
    controller->TestButton(1);
}

void MainWindow::on_btnTestBIN2_clicked()
{
    controller->TestButton(2);
}

// The fan-in refresh has already run for these two boxes (a check box
// reports its state before its toggle); here they are mirrored into the
// Driver setup tab.
void MainWindow::on_cbEnableBINxButtonsPosCtrl_toggled()
{
    ui->cbEnableBINxUpDown->setChecked(ui->cbEnableBINxButtonsPosCtrl->isChecked());
}

void MainWindow::on_cbEnableAutoRunPosCtrl_toggled()
{
    const bool autoRun = ui->cbEnableAutoRunPosCtrl->isChecked();
    ui->cbEnableAutoRun->setChecked(autoRun);
    // The fan-in has sent the block with the flag. A loaded block's change
    // of mode is the controller's to send, once the block shows.
    if (!autoRun && !echo.positionBlockLoad.IsRaised())
        controller->LeaveAutoRun();
}

void MainWindow::on_sbVmax_valueChanged(int)
{
    // The fan-in takes sbVmax into the refresh.
}
