#pragma once

#include "chartclock.h"
#include "control/modulecontroller.h"
#include "device/devicetestsupport.h"
#include "device/reportlayout.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "testeddevice.h"
#include "ui_mainwindow.h"

#include <qcustomplot.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <memory>

// A real-time report as the module sends it, built value by value for the
// device object's decoder; what is not set stays zero.
class RTReport
{
public:
    RTReport() { bytes[InputReport::replyType] = ReplyType::rtData; }

    RTReport& Mode(int mode) { return Byte(InputReport::rtDriverMode, mode); }
    RTReport& Status(int code) { return Byte(InputReport::rtDriverStatus, code); }
    RTReport& Faults(int flags) { return Byte(InputReport::rtFaultFlags, flags); }
    RTReport& Pins(int pins) { return Byte(InputReport::rtInputPins, pins); }
    RTReport& Current(int gainCode, int currentCode)
    {
        Byte(InputReport::rtGainCode, gainCode);
        return Byte(InputReport::rtCurrentCode, currentCode);
    }
    RTReport& Position(qint32 steps) { return BE32(InputReport::rtCurrentPosition, steps); }
    RTReport& Speed(qint32 stepsPerSecond)
    {
        return BE32(InputReport::rtCurrentSpeed, stepsPerSecond);
    }
    // The nearest the module can report (1/8 degree steps).
    RTReport& Temperature(double celsius)
    {
        return BE16(InputReport::rtTemperature,
                    std::lround(celsius / ModuleScaling::temperaturePerCount));
    }
    // The nearest count of the supply's converter.
    RTReport& Supply(double volts)
    {
        using namespace ModuleScaling;
        return BE16(InputReport::rtSupplyVoltage, std::lround(volts * adcCounts * dividerBottom /
                                                              adcReferenceVolts / dividerTop));
    }

    // Decoded by the device object, times over, as the receive tick decodes
    // reports, without announcing them.
    void Decode(int times = 1) const
    {
        for (int i = 0; i < times; ++i)
            TestedDevice().Buffer2RTData(bytes);
    }
    // Enough of the same report for the smoothed temperature and the
    // five-report filters to settle exactly on its values.
    void DecodeSettled() const { Decode(100); }

private:
    unsigned char bytes[InputReport::size] = {};

    RTReport& Byte(int position, int value)
    {
        bytes[position] = static_cast<unsigned char>(value);
        return *this;
    }
    RTReport& BE16(int position, long value)
    {
        bytes[position] = static_cast<unsigned char>(value >> 8);
        bytes[position + 1] = static_cast<unsigned char>(value);
        return *this;
    }
    RTReport& BE32(int position, qint32 value)
    {
        const quint32 bits = quint32(value);
        for (int i = 0; i < 4; ++i)
            bytes[position + i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
        return *this;
    }
};

// The device fixture (a fresh link on an empty virtual bus with the manual
// clock) plus a window on it, which counts its reports from zero: the
// trajectory block at its start values, the charts on simulated time, and no
// enumeration timer (a test plugs and connects a module itself when it needs
// one).
class StatusFixture : public DeviceFixture
{
public:
    StatusFixture()
    {
        SetChartTimeSource(&time);
        window = std::make_unique<MainWindow>(nullptr);
        UseTestedDevice(window->Controller().Device());
        TestedDevice().StopWatchingBus();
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
        TestedDevice().USBRXTimerHandler();
    }

    // Announces the real-time record as it stands, as the receive tick does.
    static void EmitRTData(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            emit TestedDevice().newRTDataAvailable();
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
