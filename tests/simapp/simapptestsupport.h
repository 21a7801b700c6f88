#pragma once

#include "benchwindow.h"
#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "sim/virtualbus.h"
#include "testeddevice.h"
#include "testlog.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <memory>

// The simulator as a person uses it, on the manual clock: the main window,
// one module with its physics on (noise off) and the bench acting on it.
// The test drives the link's ticks itself.
class SimAppFixture
{
public:
    SimAppFixture()
    {
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
        VirtualModule::Config config;
        config.live.SetVoltage(startVolts);
        module = &VirtualBus::Plug(config);
        module->Physics().enabled = true;
        module->Physics().supplyVolts = startVolts;
        window = std::make_unique<MainWindow>(nullptr);
        UseTestedDevice(window->Controller().Device());
        TestedDevice().StopWatchingBus();
        bench = std::make_unique<BenchWindow>(*module);
    }

    ~SimAppFixture()
    {
        bench.reset();
        window.reset();
        VirtualBus::Reset();
    }

    // One enumeration tick: finds the module and runs the handshake.
    bool Connect()
    {
        TestedDevice().USBEnumTimerHandler();
        return TestedDevice().IsConnected();
    }

    // Lets a restarting module come back and one enumeration tick connect
    // it; a link that has not noticed the module leaving does so first.
    bool RestartAndReconnect()
    {
        if (TestedDevice().IsConnected())
            TestedDevice().USBRXTimerHandler();
        VirtualBus::AdvanceClockUs(VirtualModule::restartDelayUs);
        return Connect();
    }

    // Lets module time pass and the receive tick take in what came.
    void Tick(double ms = VirtualModule::streamPeriodUs / 1000.0)
    {
        VirtualBus::AdvanceClock(ms);
        TestedDevice().USBRXTimerHandler();
    }

    template <typename Widget> Widget* BenchWidget(const char* name) const
    {
        return bench->findChild<Widget*>(name);
    }

    template <typename Widget> Widget* WindowWidget(const char* name) const
    {
        return window->findChild<Widget*>(name);
    }

    void ClickBench(const char* name)
    {
        auto* button = BenchWidget<QAbstractButton>(name);
        QVERIFY2(button, name);
        button->click();
    }

    // The log pane's lines, the time stamps cut off.
    QStringList LogLines() const
    {
        return TestLog::WithoutTimestamps(WindowWidget<QPlainTextEdit>("pteLog")->toPlainText());
    }

    static constexpr double startVolts = 24.0;
    VirtualModule* module = nullptr;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<BenchWindow> bench;
};
