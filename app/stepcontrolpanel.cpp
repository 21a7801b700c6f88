// The "Step control" tab and the "Run"/"Stop" and "Set" buttons of the
// status tab: the module's own step generator at a constant speed.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "control/modulecontroller.h"
#include "device/logger.h"
#include "motion/motiontexts.h"

namespace {
constexpr int pageStepsPerRange = 10;
} // namespace

void MainWindow::on_dialMaxStepSpeed_valueChanged(int value)
{
    // Narrowing clamps the slider; a changed value runs its handler and,
    // with auto update, sends the clamped speed.
    ui->hsStepSpeed->setMaximum(value);
    ui->hsStepSpeed->setMinimum(-value);
    ui->hsStepSpeed->setPageStep(value / pageStepsPerRange);
    ui->lblMaxStepSpeed->setText(QString::number(value));
}

void MainWindow::on_hsStepSpeed_valueChanged(int)
{
    ui->lblFrequency->setText(QString::number(ui->hsStepSpeed->value()));
    if (ui->cbAutoUpdate->isChecked())
        on_btnSetFrequency_clicked();
}

void MainWindow::on_hsStepSpeed_sliderReleased()
{
    if (ui->cbAutoStop->isChecked())
        ui->hsStepSpeed->setValue(0);
}

void MainWindow::on_btnSetFrequency_clicked()
{
    const ModuleController::StepSpeed speed = controller->SetStepSpeed(ui->hsStepSpeed->value());
    if (speed.refused) {
        logger->write("Step speed not set: " + speed.reason + ".");
        return;
    }
    ui->lblPR->setText(MotionTexts::ActualSpeedText(speed.produced));
}

void MainWindow::on_btnStopStepDir_clicked()
{
    ui->hsStepSpeed->setValue(0);
    // Once more directly: a slider already at 0 sends its stop too.
    on_hsStepSpeed_valueChanged(ui->hsStepSpeed->value());
}

void MainWindow::on_dialStepSpeed_valueChanged()
{
    ui->lblFrequency->setText(QString::number(ui->dialStepSpeed->value()));
    if (ui->cbAutoUpdate->isChecked())
        on_btnSetFrequency_clicked();
}

void MainWindow::on_btnSetDefault_clicked()
{
    // Speed 0 stops the step generator and gives the driver back to the
    // external STEP and DIR inputs.
    controller->ReleaseStepDir();
}

void MainWindow::on_btnRunStop_clicked()
{
    // The latest real-time report decides; its next update settles the caption.
    if (!controller->Device().RTData().DriverEnabled) {
        ui->btnRunStop->setText("Stop");
        controller->EnableDriver();
    } else {
        ui->btnRunStop->setText("Run");
        controller->SleepDriver();
    }
}
