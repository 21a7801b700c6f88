// The "DC motor control" tab: the two bridge channels driven as PWM outputs
// (command 176), and switching the module into and out of DC-motor mode.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "motion/motiontexts.h"

#include <QMessageBox>

// Made once at start-up, after the by-name slots: a slider mirrors itself
// into its box before the fan-in computes and sends.
void MainWindow::ConnectPWMFanIn()
{
    try {
        for (QObject* sender :
             {static_cast<QObject*>(ui->vsPWM_A), static_cast<QObject*>(ui->vsPWM_B),
              static_cast<QObject*>(ui->dialPWMFreq)})
            connect(sender, SIGNAL(valueChanged(int)), this, SLOT(PWMValueChanged()),
                    Qt::UniqueConnection);
    } catch (...) {
        const QString text = "Unexpected error occured while connecting signals.";
        QMessageBox::information(nullptr, "Error connecting slot/signals", text, QMessageBox::Ok);
        if (logger)
            logger->write(text);
    }
}

void MainWindow::ConnectToPWMValueChanged(bool state)
{
    if (state)
        echo.pwmFanIn.Lower();
    else
        echo.pwmFanIn.Raise();
}

void MainWindow::PWMValueChanged()
{
    if (echo.pwmFanIn.IsRaised())
        return;
    EchoGuard::Scope quiet(echo.pwmFanIn);
    ControlValues2PWMSettings();
    if (ui->cbAutoUpdatePWMs->isChecked())
        zorvekDrv.WritePWM();
}

void MainWindow::ControlValues2PWMSettings()
{
    PWMSettingsRecord request = zorvekDrv.PWM();
    request.DutyA = ui->vsPWM_A->value();
    request.DutyB = ui->vsPWM_B->value();
    request.Frequency = ui->dialPWMFreq->value();
    zorvekDrv.SetPWM(request);
    zorvekDrv.CalcPWMSettings();
    const PWMSettingsRecord& pwm = zorvekDrv.PWM();
    ui->ptePWMValues->clear();
    ui->ptePWMValues->appendPlainText(MotionTexts::PWMRequestLine(pwm));
    ui->ptePWMValues->appendPlainText(MotionTexts::PWMTimerLine(pwm));
}

// Each slider and its spin box mirror each other. The partner's own mirror
// slot stays quiet while it is set, so the value does not bounce back; its
// other handlers run, so a slider moved from its spin box still runs the
// fan-in once.
namespace {
template <typename From, typename To> void Mirror(EchoGuard& pair, From* from, To* to)
{
    if (pair.IsRaised())
        return;
    EchoGuard::Scope quiet(pair);
    to->setValue(from->value());
}
} // namespace

void MainWindow::on_sbPWM_A_valueChanged(int)
{
    Mirror(echo.pwmAPair, ui->sbPWM_A, ui->vsPWM_A);
}

void MainWindow::on_sbPWM_B_valueChanged(int)
{
    Mirror(echo.pwmBPair, ui->sbPWM_B, ui->vsPWM_B);
}

void MainWindow::on_vsPWM_A_valueChanged(int)
{
    Mirror(echo.pwmAPair, ui->vsPWM_A, ui->sbPWM_A);
}

void MainWindow::on_vsPWM_B_valueChanged(int)
{
    Mirror(echo.pwmBPair, ui->vsPWM_B, ui->sbPWM_B);
}

void MainWindow::on_dialPWMFreq_valueChanged(int)
{
    Mirror(echo.pwmFrequencyPair, ui->dialPWMFreq, ui->sbPWMFreq);
}

void MainWindow::on_sbPWMFreq_valueChanged(int)
{
    Mirror(echo.pwmFrequencyPair, ui->sbPWMFreq, ui->dialPWMFreq);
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
    EchoGuard::Scope quiet(echo.pwmFanIn);
    ui->sbPWM_A->setValue(0);
    ui->sbPWM_B->setValue(0);
    ControlValues2PWMSettings();
    zorvekDrv.WritePWM();
}

void MainWindow::on_gbPWMControl_toggled(bool)
{
    if (echo.pwmModeSwitch.IsRaised())
        return;
    SwitchDCMotorMode();
}

void MainWindow::SwitchDCMotorMode()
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
    const QString notWritten =
        ZorvekDRV::NotWrittenLine(zorvekDrv.WriteDriverValues(settingsLimits));
    if (!notWritten.isEmpty())
        logger->write(notWritten);
}
