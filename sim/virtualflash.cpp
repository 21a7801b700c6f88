/*
 * Models NOR flash over one byte array. Erase fills a sector with 0xFF and Program ANDs data in.
 * Fill writes seeded filler, then a boot-loader marker at offset 0 and the application header that
 * ApplicationVersion reads back.
 */
#include "virtualflash.h"

#include "firmware/imagelayout.h"
#include "firmware/sectorchecksum.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr char bootloaderMagic[] = "ZORVEK88BOOT";

std::uint32_t NextXorshift(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
} // namespace

void VirtualFlash::Erase(int sector)
{
    // Sectors out of range are ignored, so the fill never leaves the array.
    if (sector < 0 || sector > ModuleFlash::lastSector)
        return;
    const auto first = bytes.begin() + sector * ModuleFlash::sectorBytes;
    std::fill(first, first + ModuleFlash::sectorBytes, erasedByte);
}

void VirtualFlash::Program(int offset, const std::uint8_t* data, int count)
{
    // A write that reaches past the image is dropped whole, not clipped.
    if (offset < 0 || count < 0 || offset + count > ModuleFlash::imageBytes)
        return;
    for (int i = 0; i < count; ++i)
        bytes[offset + i] &= data[i];
}

std::uint32_t VirtualFlash::Checksum(int sector) const
{
    return SectorChecksum::Of(bytes.data() + sector * ModuleFlash::sectorBytes);
}

std::optional<VirtualFlash::Version> VirtualFlash::ApplicationVersion() const
{
    const std::uint8_t* header = bytes.data() + ImageHeader::offset;
    if (std::memcmp(header, ImageHeader::magic, ImageHeader::magicBytes) != 0)
        return std::nullopt;
    return Version{header[ImageHeader::versionMajor], header[ImageHeader::versionMinor]};
}

void VirtualFlash::Fill(Version application, std::uint32_t seed)
{
    // A zero state would make xorshift return zero forever, so seed 0 is run as 1.
    std::uint32_t state = seed ? seed : 1;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = NextXorshift(state);
        // Each 32-bit word goes in least significant byte first.
        for (int b = 0; b < 4; ++b)
            bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    // The marker's terminating zero byte is not copied.
    std::memcpy(bytes.data(), bootloaderMagic, sizeof(bootloaderMagic) - 1);
    std::uint8_t* header = bytes.data() + ImageHeader::offset;
    std::memcpy(header, ImageHeader::magic, ImageHeader::magicBytes);
    header[ImageHeader::versionMajor] = application.first;
    header[ImageHeader::versionMinor] = application.second;
    header[ImageHeader::format] = ImageHeader::currentFormat;
}
