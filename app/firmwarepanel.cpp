// The Firmware tab: device info, restart, the manual full update and the
// upload progress bar. The work itself is the device object's.

#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_btnGetDeviceInfo_clicked()
{
    controller->RequestDeviceInfo();
}

void MainWindow::on_btnRestart_clicked()
{
    controller->Restart();
}

// Straight to the update, without a version check or a question; the
// receive tick resumes after it, so that the link notices the restart.
void MainWindow::on_btnFullUpdate_clicked()
{
    controller->UpdateFirmware();
}

// Runs inside the update, which keeps the event loop blocked: the bar
// repaints itself synchronously as its value changes.
void MainWindow::UpdateFWProgressBar(int progress)
{
    ui->pbUploadStatus->setValue(progress);
}
