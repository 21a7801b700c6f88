// The window's read-only view of the module: title and firmware pane, the
// status area, and the temperature and position charts.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "boundedgraph.h"
#include "chartclock.h"
#include "chartexport.h"
#include "chartrefresh.h"
#include "control/modulecontroller.h"
#include "device/driverstatustexts.h"
#include "device/productinfo.h"
#include "device/zorvekdrv.h"
#include "elapsedtimeaxis.h"
#include "livechart.h"
#include "livereadout.h"

#include "device/faulttexts.h"

#include <QLCDNumber>
#include <QLocale>
#include <QPen>
#include <QPlainTextEdit>
#include <QStringList>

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

// Interactions, tick-label locale and legend shared by both charts.
void FinishChart(QCustomPlot* plot, const QFont& windowFont)
{
    UseElapsedTimeAxis(plot->xAxis);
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
    if (auto* chart = qobject_cast<LiveChart*>(plot))
        chart->KeepLegendSizes();
}

void SetInitialRanges(QCustomPlot* plot)
{
    plot->xAxis->setRange(0, initialKeyRange);
    plot->yAxis->setRange(0, initialLeftRange);
    plot->yAxis2->setRange(0, initialRightRange);
}

void ClearChart(QCustomPlot* plot, QElapsedTimer& clock, ChartRefresh* refresh)
{
    RestartChartClock(clock);
    SetInitialRanges(plot);
    for (int i = 0; i < graphsPerChart; ++i) {
        Bounded(plot, i)->ClearPoints();
        plot->graph(i)->rescaleAxes(false);
    }
    plot->xAxis->setRange(0, clearedKeyRange);
    refresh->Now();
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

// Units of the exported data: the temperature chart's by graph, the
// position chart's by value axis (the required graph moves between them).
QString TemperatureUnit(const QCPGraph* graph)
{
    const QCustomPlot* plot = graph->parentPlot();
    if (graph == plot->graph(currentGraph))
        return "A";
    if (graph == plot->graph(voltageGraph))
        return "V";
    return QString::fromUtf8("°C");
}

const QString positionUnit = "steps";
const QString speedUnit = "steps/s";

QString PositionUnit(const QCPGraph* graph)
{
    return graph->valueAxis() == graph->parentPlot()->yAxis2 ? speedUnit : positionUnit;
}

// Whether lcd shows value already: a filtered value moves by hundredths from
// report to report, and one within 0.04 of the positive number shown is
// written the same, in either form. Spares writing its text a hundred times
// a second.
bool ShowsAlready(const QLCDNumber* lcd, double value)
{
    const double shown = lcd->value();
    return shown > 0.0 && value > 0.0 && qAbs(value - shown) < 0.04;
}

// Reports come a hundred times a second and mostly repeat what is shown:
// only a change is written, so an unchanged display is not repainted.
void ShowOnDisplay(QLCDNumber* lcd, const QString& text)
{
    const char* const shownText = "shownText";
    if (lcd->property(shownText).toString() == text)
        return;
    lcd->setProperty(shownText, text);
    lcd->display(text);
}

// The fault lines of faultFlags, written only when the flags differ from
// the ones shown: reading the pane's text back costs more than the rest of
// a report's display.
void ShowFaults(QPlainTextEdit* pane, int faultFlags, int& shownFlags)
{
    if (shownFlags == faultFlags)
        return;
    shownFlags = faultFlags;
    const QStringList lines = faultFlags == 0 ? QStringList{QStringLiteral("No faults detected!")}
                                              : FaultTexts(faultFlags);
    pane->clear();
    for (const QString& line : lines)
        pane->appendPlainText(line);
}

double ChartSeconds(const QElapsedTimer& clock)
{
    return ChartClockElapsedMs(clock) / msPerSecond;
}
} // namespace

void MainWindow::InitCharts()
{
    // Lines told apart by their dashes as well as their colours, each at
    // least 3:1 against the white chart (Qt's pure green is 1.4:1).
    const QPen bluePen(QColor(0, 0, 255), 1, Qt::SolidLine);
    const QPen redPen(QColor(255, 0, 0), 1, Qt::DashLine);
    const QPen greenPen(QColor(0, 128, 0), 1, Qt::DashDotLine);

    QCustomPlot* temp = ui->TempPlot;
    AddGraph(temp, temp->yAxis, temperatureChartLimits, "Temperature", &bluePen);
    AddGraph(temp, temp->yAxis2, temperatureChartLimits, "Current", &redPen);
    AddGraph(temp, temp->yAxis, temperatureChartLimits, "Voltage", &greenPen);
    temp->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    temp->yAxis->setLabel(QString::fromUtf8("temperature / °C, voltage / V"));
    temp->yAxis2->setLabel("motor current / A");
    temp->yAxis->setTicker(FixedTicker(temperatureTickStep));
    temp->yAxis2->setTicker(FixedTicker(currentTickStep));
    SetInitialRanges(temp);
    temp->yAxis2->setVisible(true);
    FinishChart(temp, font());
    tempRefresh = new ChartRefresh(temp);
    ChartExport::AddMenu(temp, logger, TemperatureUnit);

    ui->tabMainTab->setCurrentIndex(0);
    ui->tabDriverSetup->show();
    ui->tabNavigation->setCurrentIndex(0);

    QCustomPlot* pos = ui->PositionPlot;
    AddGraph(pos, pos->yAxis, positionChartLimits, "Required position", &bluePen);
    AddGraph(pos, pos->yAxis, positionChartLimits, "Actual position", &redPen);
    AddGraph(pos, pos->yAxis2, positionChartLimits, "Speed", &greenPen);
    pos->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignRight);
    pos->yAxis->setLabel("Position / steps");
    pos->yAxis2->setLabel("Speed / steps/s");
    SetInitialRanges(pos);
    pos->yAxis2->setVisible(true);
    FinishChart(pos, font());
    posRefresh = new ChartRefresh(pos);
    ChartExport::AddMenu(pos, logger, PositionUnit);
    posReadout = new LiveReadout(ui->sbCurPos);
    speedReadout = new LiveReadout(ui->sbCurSpeed);
}

void MainWindow::UpdateMainWindowDriverInfo()
{
    const DeviceInfoRecord& info = controller->Device().DeviceInfo();
    if (controller->Device().IsConnected()) {
        const QString infoText = QString::asprintf(
            "; BL: 0x%02X%02X, AP: 0x%02X%02X, %02X, %d", info.BootloaderVersionHigh,
            info.BootloaderVersionLow, info.AppVersionHigh, info.AppVersionLow, info.ModeByte,
            int(info.SignatureValid));
        setWindowTitle(appTitle + " - " + controller->Device().ProductString() +
                       ". Serial: " + controller->Device().SerialString() + infoText);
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

namespace {
// The one radio button of the reported mode is checked; a mode without a
// button of its own checks none. An auto-exclusive button refuses to be
// unchecked, so that is turned off around it (the window keeps the buttons
// non-exclusive for the Tab order, where this changes nothing).
void ShowDriverMode(Ui::MainWindow* ui, int mode)
{
    const struct
    {
        QRadioButton* button;
        int mode;
    } buttons[] = {
        {ui->rbMode, DriverMode::defaultStepDir}, {ui->rbMode_2, DriverMode::stepDir},
        {ui->rbMode_3, DriverMode::dcMotor},      {ui->rbMode_4, DriverMode::trajectory},
        {ui->rbMode_5, DriverMode::binxUpDown},   {ui->rbMode_6, DriverMode::autoRun},
    };
    for (const auto& b : buttons) {
        if (b.mode == mode) {
            b.button->setChecked(true);
        } else if (b.button->isChecked()) {
            const bool exclusive = b.button->autoExclusive();
            b.button->setAutoExclusive(false);
            b.button->setChecked(false);
            b.button->setAutoExclusive(exclusive);
        }
    }
}
} // namespace

void MainWindow::DisplayRTData()
{
    const RTDataRecord& rt = controller->Device().RTData();

    if (!ShowsAlready(ui->lcdVoltage, rt.FilteredVoltage))
        ShowOnDisplay(ui->lcdVoltage, DisplayText(ui->lcdVoltage, rt.FilteredVoltage));
    if (!ShowsAlready(ui->lcdTemperature, rt.FilteredTemperature))
        ShowOnDisplay(ui->lcdTemperature, DisplayText(ui->lcdTemperature, rt.FilteredTemperature));
    // Texts are built without format parsing: this runs a hundred times a
    // second, and the labels ignore a text they already show.
    ui->lblTrajCalcTickRate->setText(QStringLiteral("TCT rate: ") + QString::number(rt.TickRate));

    ui->cbInpBootloaderOverride->setChecked(rt.InpBootloaderOverride);
    ui->cbInpSleep->setChecked(rt.InpSleep);
    ui->cbInpStep->setChecked(rt.InpStep);
    ui->cbInpDir->setChecked(rt.InpDir);
    ui->cbInpBin1->setChecked(rt.InpBIN1);
    ui->cbInpBin2->setChecked(rt.InpBIN2);
    ui->cbInpEndSwitch->setChecked(rt.InpEndSwitch);
    ui->btnRunStop->setText(rt.DriverEnabled ? QStringLiteral("Stop") : QStringLiteral("Run"));

    if (!rt.PowerOK) {
        ui->lblFaultsStatus->setText(QStringLiteral("No motor power available."));
        ui->lblDriverStatus->setText(QString()); // unlike clear(), no repaint when already empty
    } else {
        // A code past the module's six is shown as unknown, never looked up.
        ui->lblDriverStatus->setText(DriverStatusText(rt.DriverStatus));
        if (rt.FaultFlags == 0) {
            ui->lblFaultsStatus->setText(QStringLiteral("Driver OK"));
            ui->frmStatus->hide();
        } else {
            ui->lblFaultsStatus->setText(
                QString::asprintf("Fault no. 0x%0X detected", unsigned(rt.FaultFlags)));
            ui->frmStatus->show();
        }
        ShowFaults(ui->pteFaults, rt.FaultFlags, shownFaultFlags);
    }

    const int mode = rt.DriverMode;
    ShowDriverMode(ui, mode);

    // Counted with a wrap instead of a signed overflow after 2^31 reports.
    rtReportCount = qint32(quint32(rtReportCount) + 1u);
    if (rtReportCount % reportsPerTemperaturePoint == 0) {
        QCustomPlot* temp = ui->TempPlot;
        // One time for the points of one report, so that they share a row
        // in the exported data.
        const double key = ChartSeconds(rtChartClock);
        Bounded(temp, temperatureGraph)->AddPoint(key, rt.FilteredTemperature);
        Bounded(temp, currentGraph)->AddPoint(key, rt.MotorCurrent);
        Bounded(temp, voltageGraph)->AddPoint(key, rt.FilteredVoltage);
        temp->graph(temperatureGraph)->rescaleAxes(true);
        tempRefresh->Request();
        ShowLiveValueNames();
    }

    RecordRTData();

    posReadout->Show(rt.CurrentPosition);
    speedReadout->Show(rt.CurrentSpeed);

    const bool positionMode = mode == DriverMode::trajectory || mode == DriverMode::binxUpDown;
    if (positionMode || mode == DriverMode::autoRun) {
        static const QString positionName = "Required position";
        static const QString speedName = "Required speed";
        static const QString positionTitle = positionName + " / " + positionUnit;
        static const QString speedTitle = speedName + " / " + speedUnit;
        QCustomPlot* pos = ui->PositionPlot;
        BoundedGraph* required = Bounded(pos, requiredGraph);
        double requiredValue;
        if (positionMode) {
            required->setName(positionName);
            required->setValueAxis(pos->yAxis);
            required->SetPointKind(positionTitle);
            requiredValue = controller->Device().Trajectory().TargetPosition;
        } else {
            required->setName(speedName);
            required->setValueAxis(pos->yAxis2);
            required->SetPointKind(speedTitle);
            requiredValue = controller->Device().Trajectory().RequestedSpeed;
        }
        const double key = ChartSeconds(posChartClock);
        required->AddPoint(key, requiredValue);
        Bounded(pos, actualPositionGraph)->AddPoint(key, rt.CurrentPosition);
        Bounded(pos, speedGraph)->AddPoint(key, rt.CurrentSpeed);
        for (int i = 0; i < graphsPerChart; ++i)
            pos->graph(i)->rescaleAxes(true);
        posRefresh->Request();
    }
}

void MainWindow::on_btnClearTempLog_clicked()
{
    ClearChart(ui->TempPlot, rtChartClock, tempRefresh);
}

void MainWindow::on_btnClearPosGraph_clicked()
{
    ClearChart(ui->PositionPlot, posChartClock, posRefresh);
}
