// Commands 128, 129, 130, 134 and 136: the module's register store. The
// predriver runs on the working values; command 130 keeps them in flash,
// from where every power-up starts.

#include "virtualmodule.h"

#include "device/reportlayout.h"

using namespace ModuleReportBytes;

namespace {
// Index of the STATUS register in DriverValues::registers; the registers below it are the ones a
// write may set.
constexpr int statusRegister = 7;

// Reads two bytes little-endian from a received report: 0x34 then 0x12 give 0x1234.
std::uint16_t LE16At(const ModuleScrambler::Report& report, int position)
{
    return static_cast<std::uint16_t>(report[position] | report[position + 1] << 8);
}

// Writes a signed value as its two's-complement bits, least significant byte first: -1 gives FF FF
// FF FF.
void PutLE32(ModuleReport& report, int position, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        report[position + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
} // namespace

void VirtualModule::HandleRegisters(const ReceivedCommand& command)
{
    const ModuleScrambler::Report& in = command.report;
    switch (command.code) {
    case Command::writeDriverValues: {
        DriverValues& values = workingDriverValues;
        // The values before the write, so KeepFixedValues can put back the fields this module does
        // not let a write change.
        const DriverValues before = values;
        // STATUS is the predriver's own: the two bytes sent for it are not taken.
        for (int i = 0; i < statusRegister; ++i)
            values.registers[i] = LE16At(in, OutputReport::driverRegisters + 2 * i);
        values.modeByte = in[OutputReport::driverModeByte];
        values.temperatureLimit = in[OutputReport::driverTemperatureLimit];
        values.idleCurrentCode = LE16At(in, OutputReport::driverIdleCurrentCode);
        values.reducedCurrentCode = LE16At(in, OutputReport::driverReducedCurrentCode);
        values.address = in[OutputReport::driverI2CAddress];
        // Only the bits of modbusConfigMask are taken from the write; the others end up 0.
        values.modbusConfig = in[OutputReport::driverModbusConfig] & OutputReport::modbusConfigMask;
        // Restoring runs after every field was copied, so a fixed field keeps its old value
        // whatever the write sent for it.
        KeepFixedValues(before);
        // The live mode follows the working mode byte after the fixed values are restored, so a
        // fixed mode byte also stays in the real-time report.
        config.live.mode = values.modeByte;
        break;
    }
    case Command::getDriverRegisters:
        Reply(DriverValuesReport(), command.timeUs);
        break;
    case Command::saveDriverValues:
        // Both sets are copied together; LoadStoredValues brings them back as a pair.
        config.storedDriverValues = workingDriverValues;
        config.storedOtherSettings = workingOtherSettings;
        break;
    case Command::resetFaults:
        config.live.faultFlags = 0;
        // Clearing both the latched flags and the register's own bits leaves STATUS at 0 in the
        // next register image.
        workingDriverValues.registers[statusRegister] = 0;
        break;
    case Command::getOtherSettings:
        Reply(OtherSettingsReport(), command.timeUs);
        break;
    // Other codes are not register commands; they are ignored here.
    default:
        break;
    }
}

// Each bit set in config.fixedValues puts one field back to its value before the write: with
// fixedAddress set, a write of a new address leaves the old one. The seven registers are never
// protected this way.
void VirtualModule::KeepFixedValues(const DriverValues& before)
{
    DriverValues& values = workingDriverValues;
    const unsigned fixed = config.fixedValues;
    if (fixed & fixedModeByte)
        values.modeByte = before.modeByte;
    if (fixed & fixedAddress)
        values.address = before.address;
    if (fixed & fixedModbusConfig)
        values.modbusConfig = before.modbusConfig;
    if (fixed & fixedIdleCurrent)
        values.idleCurrentCode = before.idleCurrentCode;
    if (fixed & fixedReducedCurrent)
        values.reducedCurrentCode = before.reducedCurrentCode;
    if (fixed & fixedTemperatureLimit)
        values.temperatureLimit = before.temperatureLimit;
}

void VirtualModule::LoadStoredValues()
{
    workingDriverValues = config.storedDriverValues;
    workingOtherSettings = config.storedOtherSettings;
    // The live mode is set from the loaded mode byte, so the real-time report shows it without
    // waiting for a write.
    config.live.mode = workingDriverValues.modeByte;
}

ModuleReport VirtualModule::DriverValuesReport() const
{
    const DriverValues& values = workingDriverValues;
    ModuleReport report{};
    report[InputReport::replyType] = ReplyType::registerImage;
    // The STATUS register carries the fault flags the predriver has latched.
    std::uint16_t status = values.registers[statusRegister] | config.live.faultFlags;
    for (int i = 0; i < DriverValues::registerCount; ++i)
        PutLE16(report, InputReport::replyRegisters + 2 * i,
                i == statusRegister ? status : values.registers[i]);
    report[InputReport::replyTemperatureLimit] = values.temperatureLimit;
    PutLE16(report, InputReport::replyIdleCurrentCode, values.idleCurrentCode);
    PutLE16(report, InputReport::replyReducedCurrentCode, values.reducedCurrentCode);
    report[InputReport::replyI2CAddress] = values.address;
    report[InputReport::replyModeByte] = values.modeByte;
    report[InputReport::replyModbusConfig] = values.modbusConfig;
    return report;
}

// Its 32-bit fields go least significant byte first, unlike the real-time report's big-endian
// ones.
ModuleReport VirtualModule::OtherSettingsReport() const
{
    const OtherSettings& other = workingOtherSettings;
    ModuleReport report{};
    report[InputReport::replyType] = ReplyType::otherSettings;
    PutLE32(report, InputReport::otherMaxSpeed, other.maxSpeed);
    PutLE32(report, InputReport::otherMaxAccel, other.maxAccel);
    PutLE32(report, InputReport::otherMaxDecel, other.maxDecel);
    report[InputReport::otherSwitchFlags] = other.switchFlags;
    PutLE32(report, InputReport::otherBIN1Steps, other.bin1Steps);
    PutLE32(report, InputReport::otherBIN2Steps, other.bin2Steps);
    return report;
}
