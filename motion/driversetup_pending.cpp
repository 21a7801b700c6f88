// TEMPORARY: stands in for the driver setup panel's conversion until
// config/driversetuppanel.cpp defines it; delete this file then.
// It copies only the three mode flags, which the DC-motor switch relies on.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "device/zorvekdrv.h"

void MainWindow::ControlValues2DrvSettings()
{
    DriverSettingsRecord& settings = zorvekDrv.DriverSettings;
    settings.PWMMode = ui->cbDCMotorMode->isChecked();
    settings.BINxButtonsMode = ui->cbEnableBINxUpDown->isChecked();
    settings.AutoRunMode = ui->cbEnableAutoRun->isChecked();
}
