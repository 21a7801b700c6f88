#pragma once

#include <array>
#include <cstdint>

// Building the module's 64-byte input reports: position 15 is the reply
// type, multi-byte fields go most significant byte first unless a caller
// says otherwise.
using ModuleReport = std::array<std::uint8_t, 64>;

namespace ModuleReportBytes {

inline void PutBE16(ModuleReport& report, int position, std::uint16_t value)
{
    report[position] = static_cast<std::uint8_t>(value >> 8);
    report[position + 1] = static_cast<std::uint8_t>(value);
}

inline void PutBE32(ModuleReport& report, int position, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        report[position + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}

inline void PutLE16(ModuleReport& report, int position, std::uint16_t value)
{
    report[position] = static_cast<std::uint8_t>(value);
    report[position + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace ModuleReportBytes

// Driver status codes the module reports at real-time position 46.
namespace ModuleDriverStatus {
constexpr std::uint8_t noMotorPower = 0;
constexpr std::uint8_t sleep = 1;
constexpr std::uint8_t active = 2;
constexpr std::uint8_t idle = 3;
constexpr std::uint8_t overheated = 4;
constexpr std::uint8_t pwmMode = 5;
} // namespace ModuleDriverStatus

// Device-info position 5: which program the module runs.
namespace ModuleModeByte {
constexpr std::uint8_t application = 0x01;
// ModuleIdentity::bootloaderModeByte (0xB0) marks the boot loader.
} // namespace ModuleModeByte
