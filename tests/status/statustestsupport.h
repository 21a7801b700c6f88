#pragma once

#include "appglobals.h"
#include "chartclock.h"
#include "mainwindow.h"
#include "sim/virtualbus.h"
#include "ui_mainwindow.h"

#include <qcustomplot.h>

#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

#include <memory>

// A window on a quiet device object: no module connected, records at their
// start values, an empty virtual bus on the manual clock, the charts on
// simulated time, and no enumeration timer (a test plugs and connects a
// module itself when it needs one).
class StatusFixture
{
public:
    StatusFixture()
    {
        zorvekDrv.Shutdown();
        zorvekDrv.lockedPaths.clear();
        zorvekDrv.DeviceInfo = DeviceInfoRecord();
        zorvekDrv.RTData = RTDataRecord();
        zorvekDrv.Trajectory = TrajectoryData();
        zorvekDrv.rtReportCount = 0;
        zorvekDrv.busy = 0;
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
        SetChartTimeSource(&time);
        window = std::make_unique<MainWindow>(nullptr);
        zorvekDrv.usbEnumTimer->stop();
    }

    ~StatusFixture()
    {
        window.reset();
        zorvekDrv.Shutdown();
        VirtualBus::Reset();
        SetChartTimeSource(nullptr);
    }

    Ui::MainWindow* Ui() const { return window->ui; }

    // Plugs a module and lets one enumeration tick connect it.
    static VirtualModule& PlugAndConnect(VirtualModule::Config config = {})
    {
        VirtualModule& module = VirtualBus::Plug(std::move(config));
        zorvekDrv.USBEnumTimerHandler();
        return module;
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

    SimulatedChartTime time;
    std::unique_ptr<MainWindow> window;
};
