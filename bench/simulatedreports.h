#pragma once

// The real-time reports the benchmarks feed the window, as a module in
// trajectory mode would send them.

#include "device/zorvekdrv.h"

#include <algorithm>
#include <cmath>

// The simulated module: a motor that moves back and forth between two
// targets, a slowly drifting temperature and a little supply ripple.
struct SimulatedModule
{
    qint64 reports = 0;
    // The window's device object, whose target follows the motion; none: no target kept.
    ZorvekDRV* device = nullptr;

    void FillReport(unsigned char* report, qint64 nowMs)
    {
        using namespace InputReport;
        const double t = nowMs / 1000.0;
        const double phase = std::fmod(t, 40.0) / 40.0;
        const qint32 position = qint32(50000.0 * std::sin(2 * M_PI * phase));
        const qint32 speed = qint32(7854.0 * std::cos(2 * M_PI * phase));
        const int voltageCode = 167 + int(reports % 3);
        const int temperatureCode = int(280 + 40 * std::sin(t / 600.0));

        std::fill(report, report + size, 0);
        report[replyType] = ReplyType::rtData;
        report[rtInputPins] = pinEnable | pinStep;
        report[rtSupplyVoltage] = quint8(voltageCode >> 8);
        report[rtSupplyVoltage + 1] = quint8(voltageCode);
        for (int i = 0; i < 4; ++i) {
            report[rtCurrentPosition + i] = quint8(quint32(position) >> (24 - 8 * i));
            report[rtCurrentSpeed + i] = quint8(quint32(speed) >> (24 - 8 * i));
        }
        report[rtTemperature] = quint8(temperatureCode >> 8);
        report[rtTemperature + 1] = quint8(temperatureCode);
        report[rtDriverStatus] = 2; // active
        report[rtDriverMode] = DriverMode::trajectory;
        report[rtGainCode] = 1;
        report[rtCurrentCode] = 100;
        report[rtTickRateLE] = 0xC4; // 2500 * 20 ticks per second
        report[rtTickRateLE + 1] = 0x09;
        if (device) {
            TrajectoryData block = device->Trajectory();
            block.TargetPosition = phase < 0.5 ? 50000 : -50000;
            device->SetTrajectory(block);
        }
        ++reports;
    }
};
