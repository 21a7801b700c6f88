#pragma once

#include "appglobals.h"
#include "chartclock.h"
#include "device/devicetestsupport.h"
#include "device/reportlayout.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <qcustomplot.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

#include <memory>

// The device fixture (a fresh link on an empty virtual bus with the manual
// clock) plus a window on it: the trajectory block and the report counter at
// their start values, the charts on simulated time, and no enumeration timer
// (a test plugs and connects a module itself when it needs one).
class StatusFixture : public DeviceFixture
{
public:
    StatusFixture()
    {
        zorvekDrv.Trajectory = TrajectoryData();
        zorvekDrv.rtReportCount = 0;
        SetChartTimeSource(&time);
        window = std::make_unique<MainWindow>(nullptr);
        zorvekDrv.usbEnumTimer->stop();
    }

    ~StatusFixture()
    {
        window.reset();
        SetChartTimeSource(nullptr);
    }

    Ui::MainWindow* Ui() const { return window->ui; }

    // Shows the window on page (a page of the main tabs), as the operator
    // would look at it.
    void ShowPage(QWidget* page)
    {
        window->show();
        window->ui->tabMainTab->setCurrentWidget(page);
    }

    // A module moving in trajectory mode at 24 V and 40 °C with both
    // overcurrent faults, its enable, dir and end-switch inputs on.
    static void SetMovingWithFaults(VirtualModule::Live& live)
    {
        live.SetVoltage(24.0);
        live.SetTemperature(40.0);
        live.statusCode = 2;
        live.faultFlags = InputReport::faultOvercurrentA | InputReport::faultOvercurrentB;
        live.mode = DriverMode::trajectory;
        live.inputPins = InputReport::pinEnable | InputReport::pinDir | InputReport::pinEndSwitch;
        live.position = -1234;
        live.speed = 567;
        live.SetTickRate(200000);
    }

    // Lets the module stream for ms of its clock and one receive tick take
    // the reports in.
    static void Stream(double ms)
    {
        VirtualBus::AdvanceClock(ms);
        zorvekDrv.USBRXTimerHandler();
    }

    // Announces the real-time record as it stands, as the receive tick does.
    static void EmitRTData(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            emit zorvekDrv.newRTDataAvailable();
    }

    static QStringList Lines(const QPlainTextEdit* pane)
    {
        return pane->toPlainText().split('\n', Qt::SkipEmptyParts);
    }

    // The non-empty lines of a file the window wrote; none when it cannot be read.
    static QStringList FileLines(const QString& fileName)
    {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    SimulatedChartTime time;
    std::unique_ptr<MainWindow> window;
};
