// The "DC motor control" tab: the two bridge channels driven as PWM outputs
// (command 176), and switching the module into and out of DC-motor mode.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "control/modulecontroller.h"
#include "device/logger.h"
#include "motion/motiontexts.h"

#include <QMessageBox>

namespace {
bool IsCheckedBox(const QCheckBox* box)
{
    return box->checkState() != Qt::Unchecked;
}
} // namespace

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
    controller->PWMEdited();
}

void MainWindow::ControlValues2PWMSettings()
{
    controller->KeepPWM(ui->vsPWM_A->value(), ui->vsPWM_B->value(), ui->dialPWMFreq->value());
    const PWMSettingsRecord& pwm = controller->PWM();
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
    controller->WritePWM();
}

// Exactly one zero-duty command goes out, auto update or not; the sliders
// follow (ShowPWM) without sending.
void MainWindow::on_btnStopPWM_clicked()
{
    ControlValues2PWMSettings();
    controller->StopPWM();
}

void MainWindow::ShowPWM()
{
    EchoGuard::Scope quiet(echo.pwmFanIn);
    const PWMSettingsRecord pwm = controller->PWM();
    ui->sbPWM_A->setValue(pwm.DutyA);
    ui->sbPWM_B->setValue(pwm.DutyB);
    ui->sbPWMFreq->setValue(pwm.Frequency);
    ControlValues2PWMSettings();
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
    const bool shownBefore = IsCheckedBox(ui->cbDCMotorMode);
    // The record goes out with the new mode: it carries what the panel shows.
    ControlValues2DrvSettings();
    controller->SetDCMotorMode(dcMotor);
    // The operator switched here, not on the Driver setup tab: the edit is
    // listed and kept as "Custom settings" as any other edit of the panel.
    if (shownBefore != dcMotor) {
        ListValues();
        UpsertConfiguration("Custom settings");
    }
}

// What the switch leaves showing: the group and the Driver setup box in the
// new mode, the pages it rules out disabled, the step generator stopped.
void MainWindow::ShowDCMotorMode(bool dcMotor)
{
    {
        EchoGuard::Scope quietEdits(echo.valueChange);
        EchoGuard::Scope quietSwitch(echo.pwmModeSwitch);
        ui->cbDCMotorMode->setChecked(dcMotor);
        ui->gbPWMControl->setChecked(dcMotor);
    }
    ui->tabPositionControl->setEnabled(!dcMotor);
    ui->btnSetDefault->setEnabled(!dcMotor);
    ui->btnRunStop->setText("Run");
    // The interlock has the last word with all three mode flags.
    CheckEnableConstraints();
}
