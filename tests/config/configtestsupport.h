#pragma once

#include "config/configurationstore.h"
#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "sim/virtualbus.h"
#include "testeddevice.h"
#include "testlog.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <memory>

// A fresh main window for each test, with its own device object (the
// tested one), on an empty virtual bus on the manual clock, and a new
// "log.txt" whose lines the test can read.
class WindowFixture
{
public:
    WindowFixture()
    {
        ResetBus();
        QFile::remove("log.txt");
        window = std::make_unique<MainWindow>(nullptr);
        UseTestedDevice(window->Controller().Device());
        UseTestedDevice(window->Controller().Device());
    }

    ~WindowFixture()
    {
        window.reset();
        ResetBus();
    }

    MainWindow& Window() { return *window; }
    Ui::MainWindow* ui() { return window->ui; }
    ConfigurationStore& Configurations() { return *window->Controller().Configurations(); }

    // An empty virtual bus on the manual clock.
    static void ResetBus()
    {
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }

    // Plugs a module and lets one enumeration tick connect it; the
    // handshake asks for the driver values and the name.
    static VirtualModule& PlugAndConnect(VirtualModule::Config config = {})
    {
        VirtualModule& module = VirtualBus::Plug(std::move(config));
        TestedDevice().USBEnumTimerHandler();
        return module;
    }

    // One receive tick: takes in every reply that is waiting.
    static void TakeReplies() { TestedDevice().USBRXTimerHandler(); }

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
