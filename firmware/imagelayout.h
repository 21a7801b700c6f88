#pragma once

#include "device/reportlayout.h"

#include <cstdint>

// The header at the start of an application image (flash sector 2), as
// firmware/make-image writes it and the boot loader reads it back to tell
// which version it holds. Offsets count from the header's first byte.
namespace ImageHeader {
constexpr int offset = ModuleFlash::firstApplicationSector * ModuleFlash::sectorBytes;
constexpr char magic[] = "ZORVEK88APPL";
constexpr int magicBytes = sizeof(magic) - 1;
constexpr int versionMajor = 12;
constexpr int versionMinor = 13;
constexpr int format = 14;
constexpr int applicationLengthLE = 16; // 16..19
constexpr int bytes = 32;               // one subsector
constexpr std::uint8_t currentFormat = 1;
} // namespace ImageHeader
