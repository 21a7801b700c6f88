#pragma once

#include "device/reportlayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// The module's 32 KiB program flash: eight sectors of 4096 bytes, sectors 0
// and 1 holding the boot loader, 2 to 7 the application. It behaves like NOR
// flash: erasing sets a sector to 0xFF, programming can only clear bits, so
// data written over unerased bytes comes out as the AND of both.
class VirtualFlash
{
public:
    using Bytes = std::array<std::uint8_t, ModuleFlash::imageBytes>;
    using Version = std::pair<std::uint8_t, std::uint8_t>; // major, minor

    static constexpr std::uint8_t erasedByte = 0xFF;

    VirtualFlash() { bytes.fill(erasedByte); }

    const Bytes& Data() const { return bytes; }
    static bool IsApplicationSector(int sector)
    {
        return sector >= ModuleFlash::firstApplicationSector && sector <= ModuleFlash::lastSector;
    }

    void Erase(int sector);
    void Program(int offset, const std::uint8_t* data, int count);
    // The checksum the boot loader answers command 6 with.
    std::uint32_t Checksum(int sector) const;
    // The version named by the application header, when sector 2 starts with one.
    std::optional<Version> ApplicationVersion() const;

    // Factory content: a boot loader in sectors 0 and 1 and an application of
    // the given version, its filler made from seed so that different builds
    // differ in every sector.
    void Fill(Version application, std::uint32_t seed);

private:
    Bytes bytes;
};
