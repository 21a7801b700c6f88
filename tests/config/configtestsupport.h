#pragma once

#include "appglobals.h"
#include "mainwindow.h"
#include "sim/virtualbus.h"
#include "testlog.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <memory>

// A fresh main window for each test: the process-wide device object closed
// and its records cleared, an empty virtual bus on the manual clock, and a
// new "log.txt" whose lines the test can read.
class WindowFixture
{
public:
    WindowFixture()
    {
        ResetDevice();
        QFile::remove("log.txt");
        window = std::make_unique<MainWindow>(nullptr);
    }

    ~WindowFixture()
    {
        window.reset();
        ResetDevice();
    }

    MainWindow& Window() { return *window; }
    Ui::MainWindow* ui() { return window->ui; }

    // The device object as a new process has it, on an empty virtual bus.
    static void ResetDevice()
    {
        zorvekDrv.Shutdown();
        zorvekDrv.SetBusy(false);
        zorvekDrv.SetDriverSettings(DriverSettingsRecord());
        zorvekDrv.SetTrajectory(TrajectoryData());
        zorvekDrv.ForgetModules();
        workbenchMode = false;
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }

    // Plugs a module and lets one enumeration tick connect it; the
    // handshake asks for the driver values and the name.
    static VirtualModule& PlugAndConnect(VirtualModule::Config config = {})
    {
        VirtualModule& module = VirtualBus::Plug(std::move(config));
        zorvekDrv.USBEnumTimerHandler();
        return module;
    }

    // One receive tick: takes in every reply that is waiting.
    static void TakeReplies() { zorvekDrv.USBRXTimerHandler(); }

    static int Received(const VirtualModule& module, int code)
    {
        const std::vector<int> codes = module.ReceivedCodes();
        return int(std::count(codes.begin(), codes.end(), code));
    }

    // Every log line so far, the time stamp cut off.
    static QStringList LogLines() { return TestLog::LinesOfFile("log.txt"); }

    QStringList ConfigurationNames() const
    {
        QStringList names;
        for (int i = 0; i < window->ui->cbConfigurations->count(); ++i)
            names.append(window->ui->cbConfigurations->itemText(i));
        return names;
    }

private:
    std::unique_ptr<MainWindow> window;
};
