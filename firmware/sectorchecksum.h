#pragma once

#include "device/reportlayout.h"

#include <cstdint>

// The sector checksum that the boot loader answers command 6 with: a 128-bit
// multiple-input signature register with the feedback polynomial
// x^128 + x^29 + x^27 + x^2 + 1, fed the sector in 16-byte blocks of four
// little-endian words, folded to 32 bits. Shared by the application and the
// virtual module; no Qt, so that the module model can use it too.
namespace SectorChecksum {

constexpr int blockBytes = 16;

inline std::uint32_t WordLE(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// Checksum of the ModuleFlash::sectorBytes bytes from sector on.
inline std::uint32_t Of(const unsigned char* sector)
{
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int block = 0; block < ModuleFlash::sectorBytes; block += blockBytes) {
        const unsigned char* w = sector + block;
        // Feedback taps: x^0, x^2, x^27 and x^29 of the lowest word.
        const std::uint32_t f = (s0 ^ (s0 >> 2) ^ (s0 >> 27) ^ (s0 >> 29)) & 1u;
        const std::uint32_t n0 = ((s0 >> 1) | (s1 << 31)) ^ WordLE(w);
        const std::uint32_t n1 = ((s1 >> 1) | (s2 << 31)) ^ WordLE(w + 4);
        const std::uint32_t n2 = ((s2 >> 1) | (s3 << 31)) ^ WordLE(w + 8);
        const std::uint32_t n3 = ((s3 >> 1) | (f << 31)) ^ WordLE(w + 12);
        s0 = n0;
        s1 = n1;
        s2 = n2;
        s3 = n3;
    }
    return s0 ^ s1 ^ s2 ^ s3;
}

// The checksum a command 6 reply carries (64-byte input report), high byte first.
inline std::uint32_t OfReply(const unsigned char* reply)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | reply[InputReport::blChecksum + i];
    return value;
}

} // namespace SectorChecksum
