// The Firmware tab: device info, restart, the manual full update and the
// upload progress bar. The work itself is the device object's.

#include "appglobals.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QTimer>

void MainWindow::on_btnGetDeviceInfo_clicked()
{
    zorvekDrv.GetDeviceInfo();
}

void MainWindow::on_btnRestart_clicked()
{
    zorvekDrv.RestartDevice();
}

// Straight to the update, without a version check or a question. The
// update leaves the receive timer stopped; started from here nothing else
// would start it again, so the link would never notice the module
// restarting, and while it holds the dead handle the enumeration passes the
// returning module over. The receive tick puts that right.
void MainWindow::on_btnFullUpdate_clicked()
{
    zorvekDrv.FullUpdate();
    if (zorvekDrv.connected)
        zorvekDrv.usbRxTimer->start(ZorvekDRV::rxPeriodMs);
}

// Runs inside the update, which keeps the event loop blocked: the bar
// repaints itself synchronously as its value changes.
void MainWindow::UpdateFWProgressBar()
{
    ui->pbUploadStatus->setValue(zorvekDrv.fwProgressValue);
}
