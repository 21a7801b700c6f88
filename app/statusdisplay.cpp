// The window's read-only view of the module: title and firmware pane, the
// status area, and the temperature and position charts.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appglobals.h"
#include "boundedgraph.h"
#include "chartclock.h"

#include "device/faulttexts.h"

#include <QLCDNumber>
#include <QLocale>
#include <QPen>

namespace {
// Graphs of both charts, in the order they are added.
enum TempGraph
{
    temperatureGraph = 0,
    currentGraph = 1,
    voltageGraph = 2
};
enum PositionGraph
{
    requiredGraph = 0,
    actualPositionGraph = 1,
    speedGraph = 2
};
constexpr int graphsPerChart = 3;

// The temperature chart takes one point per this many real-time reports.
constexpr int reportsPerTemperaturePoint = 20;

constexpr double initialKeyRange = 20.0; // s
constexpr double clearedKeyRange = 10.0; // s
constexpr double initialLeftRange = 100.0;
constexpr double initialRightRange = 10.0;
constexpr double temperatureTickStep = 10.0;
constexpr double currentTickStep = 1.0;
constexpr int legendPointSize = 9;
constexpr int legendBrushAlpha = 230;
constexpr double msPerSecond = 1000.0;

const char* const timeAxisLabel = "time / mm:ss";
const char* const timeLabelFormat = "%m:%s"; // minutes and seconds of the elapsed time

BoundedGraph* Bounded(QCustomPlot* plot, int index)
{
    return static_cast<BoundedGraph*>(plot->graph(index));
}

BoundedGraph* AddGraph(QCustomPlot* plot, QCPAxis* valueAxis, const ChartLimits& limits,
                       const QString& name, const QPen* pen = nullptr)
{
    auto* graph = new BoundedGraph(plot->xAxis, valueAxis, limits);
    graph->setName(name);
    if (pen)
        graph->setPen(*pen);
    return graph;
}

QSharedPointer<QCPAxisTickerFixed> FixedTicker(double step)
{
    QSharedPointer<QCPAxisTickerFixed> ticker(new QCPAxisTickerFixed);
    ticker->setTickStep(step);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    return ticker;
}

// Elapsed minutes and seconds. Keys are durations, not points in time, so no
// local zone offset may enter (a date-time ticker shows 30:00 at key 0 in a
// zone half an hour off a whole hour).
QSharedPointer<QCPAxisTickerTime> ElapsedTimeTicker()
{
    QSharedPointer<QCPAxisTickerTime> ticker(new QCPAxisTickerTime);
    ticker->setTimeFormat(timeLabelFormat);
    return ticker;
}

// Interactions, tick-label locale and legend shared by both charts.
void FinishChart(QCustomPlot* plot, const QFont& windowFont)
{
    plot->xAxis->setTicker(ElapsedTimeTicker());
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
    // Tick labels with a decimal point; no group separators in long values.
    QLocale locale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    plot->setLocale(locale);
    plot->legend->setVisible(true);
    QFont legendFont = windowFont;
    legendFont.setPointSize(legendPointSize);
    plot->legend->setFont(legendFont);
    plot->legend->setBrush(QBrush(QColor(255, 255, 255, legendBrushAlpha)));
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

void SetInitialRanges(QCustomPlot* plot)
{
    plot->xAxis->setRange(0, initialKeyRange);
    plot->yAxis->setRange(0, initialLeftRange);
    plot->yAxis2->setRange(0, initialRightRange);
}

void ClearChart(QCustomPlot* plot, QElapsedTimer& clock)
{
    RestartChartClock(clock);
    SetInitialRanges(plot);
    for (int i = 0; i < graphsPerChart; ++i) {
        Bounded(plot, i)->ClearPoints();
        plot->graph(i)->rescaleAxes(false);
    }
    plot->xAxis->setRange(0, clearedKeyRange);
}

// The text of a live value on a number display: one decimal, or none where
// that would not fit. The display keeps only the last positions of a longer
// text, so 104.6 would read 04.6 and -12.4 would lose its sign.
QString DisplayText(const QLCDNumber* lcd, double value)
{
    QString text = QString::asprintf("%0.1f", value);
    const int positions = text.size() - (lcd->smallDecimalPoint() ? 1 : 0);
    if (positions > lcd->digitCount())
        text = QString::asprintf("%0.0f", value);
    return text;
}

double ChartSeconds(const QElapsedTimer& clock)
{
    return ChartClockElapsedMs(clock) / msPerSecond;
}
} // namespace

void MainWindow::InitCharts()
{
    const QPen redPen(Qt::red);
    const QPen greenPen(Qt::green);

    QCustomPlot* temp = ui->TempPlot;
    AddGraph(temp, temp->yAxis, temperatureChartLimits, "Temperature");
    AddGraph(temp, temp->yAxis2, temperatureChartLimits, "Current", &redPen);
    AddGraph(temp, temp->yAxis, temperatureChartLimits, "Voltage", &greenPen);
    temp->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    temp->xAxis->setLabel(timeAxisLabel);
    temp->yAxis->setLabel(QString::fromUtf8("temperature / °C, voltage / V"));
    temp->yAxis2->setLabel("motor current / A");
    temp->yAxis->setTicker(FixedTicker(temperatureTickStep));
    temp->yAxis2->setTicker(FixedTicker(currentTickStep));
    SetInitialRanges(temp);
    temp->yAxis2->setVisible(true);
    FinishChart(temp, font());

    ui->tabMainTab->setCurrentIndex(0);
    ui->tabDriverSetup->show();
    ui->tabNavigation->setCurrentIndex(0);

    QCustomPlot* pos = ui->PositionPlot;
    AddGraph(pos, pos->yAxis, positionChartLimits, "Required position");
    AddGraph(pos, pos->yAxis, positionChartLimits, "Actual position", &redPen);
    AddGraph(pos, pos->yAxis2, positionChartLimits, "Speed", &greenPen);
    pos->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    pos->xAxis->setLabel(timeAxisLabel);
    pos->yAxis->setLabel("Position / steps");
    pos->yAxis2->setLabel("Speed / steps/s");
    SetInitialRanges(pos);
    pos->yAxis2->setVisible(true);
    FinishChart(pos, font());
}

void MainWindow::UpdateMainWindowDriverInfo()
{
    const DeviceInfoRecord& info = zorvekDrv.DeviceInfo;
    if (zorvekDrv.connected) {
        const QString infoText = QString::asprintf(
            "; BL: 0x%02X%02X, AP: 0x%02X%02X, %02X, %d", info.BootloaderVersionHigh,
            info.BootloaderVersionLow, info.AppVersionHigh, info.AppVersionLow, info.ModeByte,
            int(info.SignatureValid));
        setWindowTitle(appTitle + " - " + zorvekDrv.productString +
                       ". Serial: " + zorvekDrv.serialString + infoText);
        ui->gbFWUpdate->setEnabled(info.BootloaderMode);
        ui->lcdTemperature->setEnabled(true);
        ui->lcdVoltage->setEnabled(true);
    } else {
        setWindowTitle(appTitle + " - No device connected");
        ui->lcdTemperature->setEnabled(false);
        ui->lcdVoltage->setEnabled(false);
    }

    ui->pteFWLog->clear();
    ui->pteFWLog->appendPlainText(QString::asprintf("BLver: 0x%02X%02X", info.BootloaderVersionHigh,
                                                    info.BootloaderVersionLow));
    ui->pteFWLog->appendPlainText(QString::asprintf(
        info.FirmwareCurrent ? "AP: 0x%02X%02X, FW OK" : "AP: 0x%02X%02X - Update needed",
        info.AppVersionHigh, info.AppVersionLow));
    ui->pteFWLog->appendPlainText(QString::asprintf("Mode: %02X", info.ModeByte));
    ui->pteFWLog->appendPlainText(QString::asprintf("Sig: %d", int(info.SignatureValid)));
}

void MainWindow::DisplayRTData()
{
    const RTDataRecord& rt = zorvekDrv.RTData;

    ui->lcdVoltage->display(DisplayText(ui->lcdVoltage, rt.FilteredVoltage));
    ui->lcdTemperature->display(DisplayText(ui->lcdTemperature, rt.FilteredTemperature));
    ui->lblTrajCalcTickRate->setText(QString::asprintf("TCT rate: %d", rt.TickRate));

    ui->cbInpBootloaderOverride->setChecked(rt.InpBootloaderOverride);
    ui->cbInpSleep->setChecked(rt.InpSleep);
    ui->cbInpStep->setChecked(rt.InpStep);
    ui->cbInpDir->setChecked(rt.InpDir);
    ui->cbInpBin1->setChecked(rt.InpBIN1);
    ui->cbInpBin2->setChecked(rt.InpBIN2);
    ui->cbInpEndSwitch->setChecked(rt.InpEndSwitch);
    ui->btnRunStop->setText(rt.DriverEnabled ? "Stop" : "Run");

    if (!rt.PowerOK) {
        ui->lblFaultsStatus->setText("No motor power available.");
        ui->lblDriverStatus->clear();
    } else {
        // A code past the module's six is shown as unknown, never looked up.
        ui->lblDriverStatus->setText(DriverStatusText(rt.DriverStatus));
        ui->pteFaults->clear();
        if (rt.FaultFlags == 0) {
            ui->lblFaultsStatus->setText("Driver OK");
            ui->pteFaults->appendPlainText("No faults detected!");
            ui->frmStatus->hide();
        } else {
            ui->lblFaultsStatus->setText(
                QString::asprintf("Fault no. 0x%0X detected", unsigned(rt.FaultFlags)));
            for (const QString& line : FaultTexts(rt.FaultFlags))
                ui->pteFaults->appendPlainText(line);
            ui->frmStatus->show();
        }
    }

    const int mode = rt.DriverMode;
    if (mode == DriverMode::defaultStepDir)
        ui->rbMode->setChecked(true);
    if (mode == DriverMode::dcMotor)
        ui->rbMode_3->setChecked(true);
    if (mode == DriverMode::trajectory)
        ui->rbMode_4->setChecked(true);
    ui->rbMode_2->setChecked(mode == DriverMode::stepDir);
    ui->rbMode_5->setChecked(mode == DriverMode::binxUpDown);
    ui->rbMode_6->setChecked(mode == DriverMode::autoRun);

    // Counted with a wrap instead of a signed overflow after 2^31 reports.
    zorvekDrv.rtReportCount = qint32(quint32(zorvekDrv.rtReportCount) + 1u);
    if (zorvekDrv.rtReportCount % reportsPerTemperaturePoint == 0) {
        QCustomPlot* temp = ui->TempPlot;
        Bounded(temp, temperatureGraph)
            ->AddPoint(ChartSeconds(rtChartClock), rt.FilteredTemperature);
        Bounded(temp, currentGraph)->AddPoint(ChartSeconds(rtChartClock), rt.MotorCurrent);
        Bounded(temp, voltageGraph)->AddPoint(ChartSeconds(rtChartClock), rt.FilteredVoltage);
        temp->graph(temperatureGraph)->rescaleAxes(true);
        temp->replot(QCustomPlot::rpQueuedReplot);
    }

    ui->sbCurPos->setValue(rt.CurrentPosition);
    ui->sbCurSpeed->setValue(rt.CurrentSpeed);

    const bool positionMode = mode == DriverMode::trajectory || mode == DriverMode::binxUpDown;
    if (positionMode || mode == DriverMode::autoRun) {
        QCustomPlot* pos = ui->PositionPlot;
        QCPGraph* required = pos->graph(requiredGraph);
        double requiredValue;
        if (positionMode) {
            required->setName("Required position");
            required->setValueAxis(pos->yAxis);
            requiredValue = zorvekDrv.Trajectory.TargetPosition;
        } else {
            required->setName("Required speed");
            required->setValueAxis(pos->yAxis2);
            requiredValue = zorvekDrv.Trajectory.RequestedSpeed;
        }
        Bounded(pos, requiredGraph)->AddPoint(ChartSeconds(posChartClock), requiredValue);
        Bounded(pos, actualPositionGraph)
            ->AddPoint(ChartSeconds(posChartClock), rt.CurrentPosition);
        Bounded(pos, speedGraph)->AddPoint(ChartSeconds(posChartClock), rt.CurrentSpeed);
        for (int i = 0; i < graphsPerChart; ++i)
            pos->graph(i)->rescaleAxes(true);
        pos->replot(QCustomPlot::rpQueuedReplot);
    }
}

void MainWindow::on_btnClearTempLog_clicked()
{
    ClearChart(ui->TempPlot, rtChartClock);
}

void MainWindow::on_btnClearPosGraph_clicked()
{
    ClearChart(ui->PositionPlot, posChartClock);
}
