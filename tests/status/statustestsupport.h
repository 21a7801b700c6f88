#pragma once

#include "appglobals.h"
#include "chartclock.h"
#include "device/devicetestsupport.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <qcustomplot.h>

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

    SimulatedChartTime time;
    std::unique_ptr<MainWindow> window;
};
