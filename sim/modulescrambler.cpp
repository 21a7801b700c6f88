#include "modulescrambler.h"

#include "device/reportlayout.h"
#include "device/reportscrambler.h"
#include "device/scramblerconstants.h"

// The firmware's own inverse, written from the module's side; it shares
// only the position names and the constants with the application's
// scrambler, so that the two cross-check each other.

namespace ModuleScrambler {

std::uint32_t KeyFromSerial(const Serial& serial)
{
    std::uint32_t key = 0;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | serial[4 * word + i];
        key ^= value;
    }
    return key;
}

bool IsScrambled(const Report& report)
{
    return report[OutputReport::saltByte] != 0 && report[ReportScrambler::clearedPosition] == 0;
}

void Descramble(Report& report, std::uint32_t key)
{
    using namespace ReportScrambler;
    const std::uint8_t salt = report[OutputReport::saltByte];
    report[addSaltPosition] = static_cast<std::uint8_t>(report[addSaltPosition] - salt);
    report[subtractSaltPosition] = static_cast<std::uint8_t>(report[subtractSaltPosition] + salt);

    // The bands in the order the scrambler lays them out: k0, k3, A, k2, k1, B, k0.
    const std::uint8_t bandMasks[bandCount] = {
        KeyByte(key, 0), KeyByte(key, 3), ScramblerConstants::bandMaskA,
        KeyByte(key, 2), KeyByte(key, 1), ScramblerConstants::bandMaskB,
        KeyByte(key, 0)};
    for (int band = 0; band < bandCount; ++band)
        for (int i = 0; i < bandLength; ++i)
            report[bandFirst + band * bandLength + i] ^= bandMasks[band];

    // Position 14 is plain again now, which is what position 4 was mixed with.
    report[mixedPosition] ^= report[mixingPosition];
    report[keyMaskedPosition] ^=
        static_cast<std::uint8_t>(KeyByte(key, 2) | ScramblerConstants::keyMask);
    report[OutputReport::commandCode] ^= salt;
}

} // namespace ModuleScrambler
