// The window for an operator on the keyboard alone or with a screen reader:
// a name for every control, numbers taken when they are complete, one Stop
// for every mode, the live values as text, panes and charts that take focus.
// Mnemonics on the tabs and the main buttons are in the form's texts.

#include "keyboardfilters.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "control/modulecontroller.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <qcustomplot.h>

namespace {

// The key that stops whatever the module moves, in every mode.
const QKeySequence stopKey(Qt::CTRL | Qt::Key_Period);

// A control's name as a screen reader says it, and the label that shows it
// (its buddy) where the form has one beside it.
struct ControlName
{
    QWidget* control;
    const char* name;
    QLabel* label = nullptr;
};

std::vector<ControlName> ControlNames(Ui::MainWindow* ui)
{
    return {
        // Status and firmware
        {ui->btnSetDefault, "Set Default (ext Step/Dir)"},
        {ui->pteFWLog, "Firmware log"},
        // Driver setup
        {ui->cbConfigurations, "Configuration", ui->label_3},
        {ui->cbStepMode, "Step mode", ui->label_4},
        {ui->dsbFSCurrent, "Full-scale current", ui->label},
        {ui->dsbIdleCurrent, "Idle current", ui->label_2},
        {ui->sbTempLimit, "Temperature limit", ui->label_9},
        {ui->sbI2CAddress, "I2C/Modbus address", ui->label_11},
        {ui->dsbReducedCurrent, "Reduced current", ui->label_10},
        {ui->cbModbusConfig, "Modbus config.", ui->label_14},
        {ui->leDriverName, "Driver name", ui->label_13},
        {ui->cbPredriverSpeed, "Predriver speed", ui->label_28},
        {ui->cbDecayMode, "Decay mode", ui->label_26},
        {ui->dsbBlankingTime, "Blanking time", ui->label_24},
        {ui->hsBlankingTime, "Blanking time slider"},
        {ui->cbAdaptiveBlanking, "Adaptive blanking", ui->label_23},
        {ui->dsbMixedDecayTime, "Mixed decay time", ui->label_25},
        {ui->hsMixedDecayTime, "Mixed decay time slider"},
        {ui->dsbFixedOffTime, "Fixed off time", ui->label_27},
        {ui->hsFixedOffTime, "Fixed off time slider"},
        {ui->pteFaults, "Faults"},
        {ui->pteRegistersValues, "Register values"},
        // Step control
        {ui->sbMaxStepSpeed, "Max speed (steps/s)", ui->lblFrequency_3},
        {ui->dialMaxStepSpeed, "Max speed (steps/s) dial"},
        {ui->hsStepSpeed, "Speed (steps/s)", ui->lblFrequency_2},
        {ui->btnStopStepDir, "Stop step control"},
        {ui->dialStepSpeed, "Speed dial"},
        // Auto control
        {ui->PositionPlot, "Position chart"},
        {ui->sbPosLimitUpper, "Upper limit", ui->lblAiTq_14},
        {ui->vsFinPos, "Position slider"},
        {ui->sbPosLimitLower, "Lower limit", ui->lblAiTq_13},
        {ui->sbVmax, "Max speed", ui->lblAiTq_5},
        {ui->sbAccel, "Acceleration", ui->lblAiTq_6},
        {ui->sbDecel, "Deceleration", ui->lblAiTq_7},
        {ui->sbFinPos, "Final position", ui->lblAiTq_3},
        {ui->sbCurPos, "Current position", ui->lblAiTq_4},
        {ui->sbCurSpeed, "Current speed", ui->lblAiTq_10},
        {ui->btnStopTraj, "Stop position control"},
        {ui->btnLargDec, "Final position minus Large inc"},
        {ui->btnSmallDec, "Final position minus Small inc"},
        {ui->btnSmallInc, "Final position plus Small inc"},
        {ui->btnLargInc, "Final position plus Large inc"},
        {ui->sbSmallInc, "Small inc", ui->lblAiTq_12},
        {ui->sbLargeInc, "Large inc", ui->lblAiTq_11},
        {ui->sbBIN1Steps, "BIN1 steps", ui->lblAiTq_15},
        {ui->sbBIN2Steps, "BIN2 steps", ui->lblAiTq_16},
        {ui->sbReqSpeed, "Requested speed", ui->lblAiTq_25},
        {ui->hsReqSpeed, "Requested speed slider"},
        // DC motor control
        {ui->vsPWM_A, "Channel A PWM / % slider"},
        {ui->sbPWM_A, "Channel A PWM / %"},
        {ui->vsPWM_B, "Channel B PWM / % slider"},
        {ui->sbPWM_B, "Channel B PWM / %"},
        {ui->dialPWMFreq, "PWM frequency (Hz) dial"},
        {ui->sbPWMFreq, "PWM frequency (Hz)", ui->lblFrequency_6},
        {ui->cbAutoUpdatePWMs, "Auto update"},
        {ui->btnSetPWM, "Set PWMs"},
        {ui->btnStopPWM, "Stop DC motor control"},
        {ui->ptePWMValues, "PWM values"},
        // Log charts, log, about, connection diagrams
        {ui->TempPlot, "Log chart"},
        {ui->pteLog, "Log"},
        {ui->pteAbout, "About"},
        {ui->lblLogo_2, "Connection diagram"},
    };
}

// The lines of a chart in words, with the way each is drawn, and how to
// reach its menu: the text a screen reader gives for the picture.
QString ChartDescription(const QCustomPlot* plot)
{
    QStringList lines;
    for (int i = 0; i < plot->graphCount(); ++i) {
        const QCPGraph* graph = plot->graph(i);
        const Qt::PenStyle style = graph->pen().style();
        const char* drawn = style == Qt::DashLine      ? "dashed"
                            : style == Qt::DashDotLine ? "dash-dotted"
                            : style == Qt::DotLine     ? "dotted"
                                                       : "solid";
        lines << QString("%1 (%2 line)").arg(graph->name(), drawn);
    }
    return "Lines: " + lines.join(", ") +
           ". Menu key or Shift+F10: \"Save image...\", \"Export data...\".";
}

// What a screen reader is told when it is not looking at the widget (Qt
// from 6.8 on); the same is always shown as text in the window too.
void Announce(QWidget* widget, const QString& text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(widget, text);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(widget)
    Q_UNUSED(text)
#endif
}

void SetNameIfChanged(QWidget* widget, const QString& name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

QString StopHint()
{
    return QString("Stops whatever moves, in every mode: %1")
        .arg(stopKey.toString(QKeySequence::NativeText));
}

void AddStopHint(QAbstractButton* button)
{
    const QString tip = button->toolTip();
    const QString endOfBody = "</body>";
    if (tip.contains(endOfBody))
        button->setToolTip(
            QString(tip).replace(endOfBody, "<p>" + StopHint() + "</p>" + endOfBody));
    else if (tip.isEmpty())
        button->setToolTip(StopHint());
    else
        button->setToolTip(tip + "\n" + StopHint());
}

} // namespace

void MainWindow::SetUpKeyboardAccess()
{
    for (const ControlName& c : ControlNames(ui)) {
        c.control->setAccessibleName(c.name);
        if (c.label)
            c.label->setBuddy(c.control);
    }

    // A number goes out when it is complete (Enter or leaving the box), not
    // with each digit typed; arrows and the wheel still step at once.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>())
        box->setKeyboardTracking(false);

    // The typed max speed and its dial show one value.
    ui->sbMaxStepSpeed->setValue(ui->dialMaxStepSpeed->value());
    connect(ui->sbMaxStepSpeed, QOverload<int>::of(&QSpinBox::valueChanged), ui->dialMaxStepSpeed,
            &QDial::setValue);
    connect(ui->dialMaxStepSpeed, &QDial::valueChanged, ui->sbMaxStepSpeed, &QSpinBox::setValue);

    new EndKeysOnRelease(ui->hsStepSpeed);
    new EndKeysOnRelease(ui->hsReqSpeed);

    // One Stop for the whole window, whichever page shows.
    auto* stop = new QShortcut(stopKey, this);
    stop->setContext(Qt::WindowShortcut);
    connect(stop, &QShortcut::activated, this, &MainWindow::StopWhatMoves);
    for (QAbstractButton* button : {ui->btnStopStepDir, ui->btnStopTraj, ui->btnStopPWM})
        AddStopHint(button);

    // The indicators of the status page: in the Tab order, read-only.
    auto* indicatorOnly = new IndicatorOnly(this);
    for (QAbstractButton* indicator :
         {static_cast<QAbstractButton*>(ui->cbInpBootloaderOverride),
          static_cast<QAbstractButton*>(ui->cbInpSleep),
          static_cast<QAbstractButton*>(ui->cbInpStep), static_cast<QAbstractButton*>(ui->cbInpDir),
          static_cast<QAbstractButton*>(ui->cbInpBin1),
          static_cast<QAbstractButton*>(ui->cbInpBin2),
          static_cast<QAbstractButton*>(ui->cbInpEndSwitch),
          static_cast<QAbstractButton*>(ui->rbMode), static_cast<QAbstractButton*>(ui->rbMode_2),
          static_cast<QAbstractButton*>(ui->rbMode_3), static_cast<QAbstractButton*>(ui->rbMode_4),
          static_cast<QAbstractButton*>(ui->rbMode_5),
          static_cast<QAbstractButton*>(ui->rbMode_6)}) {
        indicator->setEnabled(true);
        indicator->setFocusPolicy(Qt::TabFocus);
        indicator->installEventFilter(indicatorOnly);
        // Tab stops at every mode, not only at the checked one; the reports
        // check exactly one of them (ShowDriverMode).
        if (auto* mode = qobject_cast<QRadioButton*>(indicator))
            mode->setAutoExclusive(false);
    }

    // Panes: read with the keyboard (a caret), left with Tab.
    ui->pteAbout->setReadOnly(true);
    for (QPlainTextEdit* pane : {ui->pteLog, ui->pteFaults, ui->pteFWLog, ui->pteRegistersValues,
                                 ui->ptePWMValues, ui->pteAbout}) {
        pane->setTabChangesFocus(true);
        pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }

    // Charts: in the Tab order, their menu on the keyboard, their lines in words.
    for (QCustomPlot* chart :
         {static_cast<QCustomPlot*>(ui->TempPlot), static_cast<QCustomPlot*>(ui->PositionPlot)}) {
        chart->setFocusPolicy(Qt::StrongFocus);
        chart->setAccessibleDescription(ChartDescription(chart));
        new ChartMenuKeys(chart);
    }

    new TextOverAlarm(ui->frmStatus, {ui->lblDriverStatus, ui->lblFaultsStatus});
    ui->lblMotorCurrent->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                 Qt::TextSelectableByKeyboard);
    ShowLiveValueNames();

    // Connecting, losing the module and a change of faults, told aloud.
    connect(this, &QWidget::windowTitleChanged, this,
            [this](const QString& title) { Announce(this, title.section(" - ", 1)); });
    auto* faultsSettled = new QTimer(this);
    faultsSettled->setSingleShot(true);
    faultsSettled->setInterval(0);
    connect(ui->pteFaults, &QPlainTextEdit::textChanged, faultsSettled,
            QOverload<>::of(&QTimer::start));
    connect(faultsSettled, &QTimer::timeout, this, [this] {
        Announce(ui->pteFaults, ui->lblFaultsStatus->text() + ". " +
                                    ui->pteFaults->toPlainText().replace('\n', ". "));
    });
}

// Each mode is stopped as its own tab's Stop button stops it; the mode is
// the one the module reports.
void MainWindow::StopWhatMoves()
{
    // A number typed but not yet taken is dropped, so that leaving its box
    // after the stop does not send it.
    if (auto* box = qobject_cast<QSpinBox*>(QApplication::focusWidget()))
        box->setValue(box->value());
    else if (auto* decimalBox = qobject_cast<QDoubleSpinBox*>(QApplication::focusWidget()))
        decimalBox->setValue(decimalBox->value());

    switch (controller->StopForReportedMode()) {
    case ModuleController::MotionStop::stepSpeed:
        on_btnStopStepDir_clicked();
        break;
    case ModuleController::MotionStop::pwm:
        on_btnStopPWM_clicked();
        break;
    case ModuleController::MotionStop::trajectory:
        on_btnStopTraj_clicked();
        break;
    case ModuleController::MotionStop::none:
        break;
    }
}

// The live values as a screen reader reads them, at the temperature chart's
// pace (a few times a second).
void MainWindow::ShowLiveValueNames()
{
    const auto shown = [](const QLCDNumber* lcd) { return QString::number(lcd->value(), 'f', 1); };
    SetNameIfChanged(ui->lcdVoltage, "Voltage " + shown(ui->lcdVoltage) + " V");
    SetNameIfChanged(ui->lcdTemperature,
                     "Temperature " + shown(ui->lcdTemperature) + QString::fromUtf8(" °C"));
    const QString current =
        QString("Motor current %1 A").arg(controller->Device().RTData().MotorCurrent, 0, 'f', 2);
    ui->lblMotorCurrent->setText(current);
    SetNameIfChanged(ui->lblMotorCurrent, current);
}
