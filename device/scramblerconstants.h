#pragma once

#include <cstdint>

// The four constants of the output-report scrambler. The module's firmware
// holds the same four bytes; both sides must agree, so they live here only.
namespace ScramblerConstants {
constexpr std::uint8_t saltMask = 0x5A;
constexpr std::uint8_t keyMask = 0x93;
constexpr std::uint8_t bandMaskA = 0xC6;
constexpr std::uint8_t bandMaskB = 0x3D;
} // namespace ScramblerConstants
