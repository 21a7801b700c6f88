// The "DC motor control" tab: the two bridge channels driven as PWM outputs
// (command 176), and switching the module into and out of DC-motor mode.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "motion/motiontexts.h"

#include <QMessageBox>

void MainWindow::ConnectToPWMValueChanged(bool state)
{
    try {
        for (QObject* sender :
             {static_cast<QObject*>(ui->vsPWM_A), static_cast<QObject*>(ui->vsPWM_B),
              static_cast<QObject*>(ui->dialPWMFreq)}) {
            if (state)
                connect(sender, SIGNAL(valueChanged(int)), this, SLOT(PWMValueChanged()));
            else
                disconnect(sender, SIGNAL(valueChanged(int)), this, SLOT(PWMValueChanged()));
        }
    } catch (...) {
        const QString text = "Unexpected error occured while connecting signals.";
        QMessageBox::information(nullptr, "Error connecting slot/signals", text, QMessageBox::Ok);
        if (logger)
            logger->write(text);
    }
}

void MainWindow::PWMValueChanged()
{
    ConnectToPWMValueChanged(false);
    ControlValues2PWMSettings();
    if (ui->cbAutoUpdatePWMs->isChecked())
        zorvekDrv.WritePWM();
    ConnectToPWMValueChanged(true);
}

void MainWindow::ControlValues2PWMSettings()
{
    PWMSettingsRecord& pwm = zorvekDrv.PWM;
    pwm.DutyA = ui->vsPWM_A->value();
    pwm.DutyB = ui->vsPWM_B->value();
    pwm.Frequency = ui->dialPWMFreq->value();
    zorvekDrv.CalcPWMSettings();
    ui->ptePWMValues->clear();
    ui->ptePWMValues->appendPlainText(MotionTexts::PWMRequestLine(pwm));
    ui->ptePWMValues->appendPlainText(MotionTexts::PWMTimerLine(pwm));
}

// Each slider and its spin box mirror each other. The partner's own mirror
// slot is detached while it is set, so the value does not bounce back; its
// other connections stay, so a slider moved from its spin box still runs
// the fan-in once.
void MainWindow::on_sbPWM_A_valueChanged(int)
{
    disconnect(ui->vsPWM_A, SIGNAL(valueChanged(int)), this, SLOT(on_vsPWM_A_valueChanged(int)));
    ui->vsPWM_A->setValue(ui->sbPWM_A->value());
    connect(ui->vsPWM_A, SIGNAL(valueChanged(int)), this, SLOT(on_vsPWM_A_valueChanged(int)));
}

void MainWindow::on_sbPWM_B_valueChanged(int)
{
    disconnect(ui->vsPWM_B, SIGNAL(valueChanged(int)), this, SLOT(on_vsPWM_B_valueChanged(int)));
    ui->vsPWM_B->setValue(ui->sbPWM_B->value());
    connect(ui->vsPWM_B, SIGNAL(valueChanged(int)), this, SLOT(on_vsPWM_B_valueChanged(int)));
}

void MainWindow::on_vsPWM_A_valueChanged(int)
{
    disconnect(ui->sbPWM_A, SIGNAL(valueChanged(int)), this, SLOT(on_sbPWM_A_valueChanged(int)));
    ui->sbPWM_A->setValue(ui->vsPWM_A->value());
    connect(ui->sbPWM_A, SIGNAL(valueChanged(int)), this, SLOT(on_sbPWM_A_valueChanged(int)));
}

void MainWindow::on_vsPWM_B_valueChanged(int)
{
    disconnect(ui->sbPWM_B, SIGNAL(valueChanged(int)), this, SLOT(on_sbPWM_B_valueChanged(int)));
    ui->sbPWM_B->setValue(ui->vsPWM_B->value());
    connect(ui->sbPWM_B, SIGNAL(valueChanged(int)), this, SLOT(on_sbPWM_B_valueChanged(int)));
}

void MainWindow::on_dialPWMFreq_valueChanged(int)
{
    disconnect(ui->sbPWMFreq, SIGNAL(valueChanged(int)), this,
               SLOT(on_sbPWMFreq_valueChanged(int)));
    ui->sbPWMFreq->setValue(ui->dialPWMFreq->value());
    connect(ui->sbPWMFreq, SIGNAL(valueChanged(int)), this, SLOT(on_sbPWMFreq_valueChanged(int)));
}

void MainWindow::on_sbPWMFreq_valueChanged(int)
{
    disconnect(ui->dialPWMFreq, SIGNAL(valueChanged(int)), this,
               SLOT(on_dialPWMFreq_valueChanged(int)));
    ui->dialPWMFreq->setValue(ui->sbPWMFreq->value());
    connect(ui->dialPWMFreq, SIGNAL(valueChanged(int)), this,
            SLOT(on_dialPWMFreq_valueChanged(int)));
}

void MainWindow::on_btnSetPWM_clicked()
{
    ControlValues2PWMSettings();
    zorvekDrv.WritePWM();
}

void MainWindow::on_btnStopPWM_clicked()
{
    // With the fan-in suspended the zeroed sliders send nothing themselves:
    // exactly one zero-duty command goes out, auto update or not.
    ConnectToPWMValueChanged(false);
    ui->sbPWM_A->setValue(0);
    ui->sbPWM_B->setValue(0);
    ControlValues2PWMSettings();
    zorvekDrv.WritePWM();
    ConnectToPWMValueChanged(true);
}

void MainWindow::on_gbPWMControl_toggled(bool)
{
    const bool dcMotor = ui->gbPWMControl->isChecked();
    if (dcMotor) {
        QMessageBox::information(
            nullptr, "PWM Information",
            "Please make sure DC motor is connected to output terminals!!! Driver will be stopped.",
            QMessageBox::Ok);
        logger->write("Enabling PWMs.");
    } else {
        QMessageBox::warning(nullptr, "PWM warning",
                             "Please make sure STEPPER MOTOR is now connected to output terminals. "
                             "DC motor can suddenly move with fast speed. Driver will be stopped.",
                             QMessageBox::Ok);
        logger->write("Disabling PWMs.");
    }
    // A duty that was not 0 sends its zero through the fan-in (with auto
    // update) before the driver goes to sleep.
    ui->sbPWM_A->setValue(0);
    ui->sbPWM_B->setValue(0);
    ui->cbDCMotorMode->setChecked(dcMotor);
    ui->tabPositionControl->setEnabled(!dcMotor);
    ui->btnSetDefault->setEnabled(!dcMotor);

    ui->btnRunStop->setText("Run");
    zorvekDrv.SleepDriver();
    ControlValues2DrvSettings();
    zorvekDrv.WriteDriverValues();
}
