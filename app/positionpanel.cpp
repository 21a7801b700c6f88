// The "Auto control" tab: the trajectory block, its limits, the navigation
// buttons and the auto-run speed page. Every change runs one refresh,
// TrajDataChanged, which reads the controls into the block and, with
// "Auto update", sends it to the module (command 177).

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "motion/motiontexts.h"

#include <QMessageBox>

#include <cstdlib>

namespace {
constexpr int speedSingleStepsPerRange = 20;

struct FanIn
{
    QObject* sender;
    const char* signal;
    const char* slot;
};
} // namespace

void MainWindow::ConnectToPositionValueChanged(bool state)
{
    const FanIn fanIn[] = {
        {ui->vsFinPos, SIGNAL(valueChanged(int)), SLOT(on_vsFinPos_valueChanged())},
        {ui->sbFinPos, SIGNAL(valueChanged(int)), SLOT(on_sbFinPos_valueChanged(int))},
        {ui->sbVmax, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->sbAccel, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->sbDecel, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->cbEnableEndSwitch, SIGNAL(stateChanged(int)), SLOT(TrajDataChanged())},
        {ui->cbNCTypeEndSwitch, SIGNAL(stateChanged(int)), SLOT(TrajDataChanged())},
        {ui->cbEnableBINxButtonsPosCtrl, SIGNAL(stateChanged(int)), SLOT(TrajDataChanged())},
        {ui->cbEnableAutoRunPosCtrl, SIGNAL(stateChanged(int)), SLOT(TrajDataChanged())},
        {ui->sbBIN1Steps, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->sbBIN2Steps, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->sbSmallInc, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->sbLargeInc, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
        {ui->cbInvDirection, SIGNAL(stateChanged(int)), SLOT(TrajDataChanged())},
        {ui->hsReqSpeed, SIGNAL(valueChanged(int)), SLOT(TrajDataChanged())},
    };
    try {
        // A nested refresh resumes the fan-in before the outer one does:
        // unique connections keep each of them single. The first removal
        // also takes away the by-name connections of vsFinPos and sbFinPos,
        // so that the refresh's own writes to them cannot re-enter it.
        for (const FanIn& link : fanIn) {
            if (state)
                connect(link.sender, link.signal, this, link.slot,
                        Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
            else
                disconnect(link.sender, link.signal, this, link.slot);
        }
    } catch (...) {
        const QString text =
            "Unexpected error occured while connecting signals for position changed.";
        QMessageBox::information(nullptr, "Error connecting slot/signals", text, QMessageBox::Ok);
        if (logger)
            logger->write(text);
    }
}

// Loading a whole block into the controls (DrvSettings2ControlValues) must
// not refresh, and so send, after each single box: it detaches these by-name
// refreshes as well as the fan-in, and refreshes once when everything shows.
void MainWindow::ConnectToPositionByNameHandlers(bool state)
{
    const FanIn byName[] = {
        {ui->sbPosLimitUpper, SIGNAL(valueChanged(int)),
         SLOT(on_sbPosLimitUpper_valueChanged(int))},
        {ui->sbPosLimitLower, SIGNAL(valueChanged(int)),
         SLOT(on_sbPosLimitLower_valueChanged(int))},
        {ui->hsReqSpeed, SIGNAL(valueChanged(int)), SLOT(on_hsReqSpeed_valueChanged())},
        {ui->sbReqSpeed, SIGNAL(valueChanged(int)), SLOT(on_sbReqSpeed_valueChanged(int))},
    };
    for (const FanIn& link : byName) {
        if (state)
            connect(link.sender, link.signal, this, link.slot, Qt::UniqueConnection);
        else
            disconnect(link.sender, link.signal, this, link.slot);
    }
}

void MainWindow::TrajDataChanged()
{
    RefreshTrajectoryControls();
    if (ui->cbAutoUpdatePos->isChecked())
        zorvekDrv.WriteTrajectory();
}

void MainWindow::RefreshTrajectoryControls()
{
    TrajectoryData& traj = zorvekDrv.Trajectory;
    DriverSettingsRecord& settings = zorvekDrv.DriverSettings;

    ConnectToPositionValueChanged(false);

    traj.MaxSpeed = ui->sbVmax->value();
    traj.MaxAccel = ui->sbAccel->value();
    traj.MaxDecel = ui->sbDecel->value();
    traj.PosLimitUpper = ui->sbPosLimitUpper->value();
    traj.PosLimitLower = ui->sbPosLimitLower->value();
    traj.SmallStep = ui->sbSmallInc->value();
    traj.LargeStep = ui->sbLargeInc->value();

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
    ui->sbFinPos->setValue(traj.TargetPosition);
    ui->vsFinPos->setValue(traj.TargetPosition);
    traj.TargetPosition = ui->sbFinPos->value();

    traj.EnableEndSwitch = ui->cbEnableEndSwitch->isChecked();
    traj.NCTypeSwitch = ui->cbNCTypeEndSwitch->isChecked();
    settings.BINxButtonsMode = ui->cbEnableBINxButtonsPosCtrl->isChecked();
    traj.BIN1Steps = ui->sbBIN1Steps->value();
    traj.BIN2Steps = ui->sbBIN2Steps->value();
    traj.AutoRunInvertDirection = ui->cbInvDirection->isChecked();

    const qint32 magnitude = std::abs(traj.RequestedSpeed);
    traj.RequestedSpeed = traj.AutoRunInvertDirection ? -magnitude : magnitude;

    ui->lblAutoRunActualSpeed->setText(MotionTexts::AutoRunSpeedText(traj.RequestedSpeed));

    settings.AutoRunMode = ui->cbEnableAutoRunPosCtrl->isChecked();

    // A narrowed range clamps the speed controls, whose by-name slots
    // refresh again; the block is read afresh after each write.
    ui->hsReqSpeed->setMaximum(traj.MaxSpeed);
    ui->sbReqSpeed->setMaximum(traj.MaxSpeed);
    ui->hsReqSpeed->setSingleStep(traj.MaxSpeed / speedSingleStepsPerRange);
    ui->hsReqSpeed->setValue(std::abs(traj.RequestedSpeed));
    ui->sbReqSpeed->setValue(std::abs(traj.RequestedSpeed));

    ConnectToPositionValueChanged(true);
}

void MainWindow::on_vsFinPos_valueChanged()
{
    zorvekDrv.Trajectory.TargetPosition = ui->vsFinPos->value();
    TrajDataChanged();
}

void MainWindow::on_sbFinPos_valueChanged(int)
{
    zorvekDrv.Trajectory.TargetPosition = ui->sbFinPos->value();
    TrajDataChanged();
}

void MainWindow::on_sbPosLimitUpper_valueChanged(int)
{
    TrajDataChanged();
}

void MainWindow::on_sbPosLimitLower_valueChanged(int)
{
    TrajDataChanged();
}

// The navigation buttons step the stored target; the refresh clamps a step
// past a limit onto the limit.
void MainWindow::on_btnLargDec_clicked()
{
    zorvekDrv.Trajectory.TargetPosition -= ui->sbLargeInc->value();
    TrajDataChanged();
}

void MainWindow::on_btnSmallDec_clicked()
{
    zorvekDrv.Trajectory.TargetPosition -= ui->sbSmallInc->value();
    TrajDataChanged();
}

void MainWindow::on_btnSmallInc_clicked()
{
    zorvekDrv.Trajectory.TargetPosition += ui->sbSmallInc->value();
    TrajDataChanged();
}

void MainWindow::on_btnLargInc_clicked()
{
    zorvekDrv.Trajectory.TargetPosition += ui->sbLargeInc->value();
    TrajDataChanged();
}

void MainWindow::on_hsReqSpeed_valueChanged()
{
    zorvekDrv.Trajectory.RequestedSpeed = ui->hsReqSpeed->value();
    TrajDataChanged();
}

void MainWindow::on_sbReqSpeed_valueChanged(int)
{
    zorvekDrv.Trajectory.RequestedSpeed = ui->sbReqSpeed->value();
    TrajDataChanged();
}

void MainWindow::on_btnWriteTraj_clicked()
{
    zorvekDrv.WriteTrajectory();
}

void MainWindow::on_btnStopTraj_clicked()
{
    zorvekDrv.StopTrajectory();
}

void MainWindow::on_btnZeroCurPos_clicked()
{
    // The target goes to 0 first (into the limits, and sent with auto
    // update), so that the motor does not run off after the new home.
    ui->sbFinPos->setValue(0);
    zorvekDrv.SetHome();
}

void MainWindow::on_btnTestBIN1_clicked()
{
    zorvekDrv.buttonNumber = 1;
    zorvekDrv.TestButtons();
}

void MainWindow::on_btnTestBIN2_clicked()
{
    zorvekDrv.buttonNumber = 2;
    zorvekDrv.TestButtons();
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
    if (!autoRun) {
        zorvekDrv.StopTrajectory();
        zorvekDrv.SetHome();
    }
}

void MainWindow::on_sbVmax_valueChanged(int)
{
    // The fan-in takes sbVmax into the refresh.
}
