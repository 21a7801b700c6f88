// Command 160 (the real-time stream) and the live values the real-time
// report carries.

#include "virtualmodule.h"

#include "device/reportlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ModuleReportBytes;

namespace {
// Supply volts per ADC count: the ADC reference scaled up by the divider ratio, spread over the
// converter's counts.
constexpr double voltsPerCount = ModuleScaling::adcReferenceVolts * ModuleScaling::dividerTop /
                                 ModuleScaling::dividerBottom / ModuleScaling::adcCounts;

// Rounds to the nearest code that fits the field.
template <typename Code> Code NearestCode(double value)
{
    // Negative values clamp to 0 and values above the field to its maximum, e.g. 70000 becomes
    // 65535 for a 16-bit code.
    const double rounded = std::round(value);
    const double largest = static_cast<double>(std::numeric_limits<Code>::max());
    return static_cast<Code>(std::clamp(rounded, 0.0, largest));
}
} // namespace

void VirtualModule::HandleStream(const ReceivedCommand& command)
{
    switch (command.code) {
    case Command::enableRTStream:
        // A repeated request keeps the running schedule.
        if (!nextStreamUs)
            nextStreamUs = command.timeUs + streamPeriodUs;
        break;
    default:
        break;
    }
}

// Multi-byte fields are big-endian except the tick rate; signed position and speed go as their
// two's-complement bits, e.g. -1 as FF FF FF FF.
ModuleReport VirtualModule::RealTimeReport() const
{
    const Live& live = config.live;
    ModuleReport report{};
    report[InputReport::replyType] = ReplyType::rtData;
    report[InputReport::rtInputPins] = live.inputPins;
    PutBE16(report, InputReport::rtSupplyVoltage, live.voltageCode);
    PutBE32(report, InputReport::rtCurrentPosition, static_cast<std::uint32_t>(live.position));
    PutBE32(report, InputReport::rtCurrentSpeed, static_cast<std::uint32_t>(live.speed));
    PutBE16(report, InputReport::rtTemperature, live.temperatureCode);
    report[InputReport::rtDriverStatus] = live.statusCode;
    report[InputReport::rtDriverMode] = live.mode;
    report[InputReport::rtGainCode] = live.gainCode & InputReport::rtGainCodeMask;
    report[InputReport::rtCurrentCode] = live.currentCode;
    report[InputReport::rtFaultFlags] = live.faultFlags & InputReport::rtFaultFlagsMask;
    PutLE16(report, InputReport::rtTickRateLE, live.tickRateCode);
    return report;
}

void VirtualModule::Live::SetVoltage(double volts)
{
    // Reading Voltage back gives the quantized value, the nearest code times voltsPerCount, not
    // the exact volts set.
    voltageCode = NearestCode<std::uint16_t>(volts / voltsPerCount);
}

double VirtualModule::Live::Voltage() const
{
    return voltageCode * voltsPerCount;
}

void VirtualModule::Live::SetTemperature(double celsius)
{
    // As with the voltage, a temperature below 0 °C is stored as code 0.
    temperatureCode = NearestCode<std::uint16_t>(celsius / ModuleScaling::temperaturePerCount);
}

double VirtualModule::Live::Temperature() const
{
    return temperatureCode * ModuleScaling::temperaturePerCount;
}

void VirtualModule::Live::SetTickRate(int rate)
{
    // The rate is divided as a double and rounded to the nearest code before TickRate multiplies
    // it back.
    tickRateCode =
        NearestCode<std::uint16_t>(static_cast<double>(rate) / ModuleScaling::tickRatePerCount);
}

int VirtualModule::Live::TickRate() const
{
    return tickRateCode * ModuleScaling::tickRatePerCount;
}

void VirtualModule::Live::SetInput(std::uint8_t pinMask, bool on)
{
    // Only the bits of pinMask change; the other input pins keep their state.
    if (on)
        inputPins |= pinMask;
    else
        inputPins &= static_cast<std::uint8_t>(~pinMask);
}
