#pragma once

#include <cstdint>

// How a Zorvek88 module is recognised on the USB bus. The vendor/product
// pair is the shared one for HID-class devices that are told apart by their
// manufacturer string, so the string is part of the match.
namespace DeviceIds {
constexpr std::uint16_t vendorId = 0x16C0;
constexpr std::uint16_t productId = 0x05DF;
constexpr const char* manufacturer = "Marlox";
} // namespace DeviceIds
