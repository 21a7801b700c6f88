#pragma once

#include "device/reportlayout.h"
#include "device/scramblerconstants.h"

#include <cstdint>
#include <cstring>

// The in-place scrambling of the 65-byte output report, as pure functions
// so that both sides of the link (the application and the virtual module)
// share one definition. Positions count in the 65-byte output buffer.
namespace ReportScrambler {

constexpr int size = OutputReport::size;

// Seven bands of eight bytes, 5..60, each XORed with one byte.
constexpr int bandFirst = 5;
constexpr int bandLength = 8;
constexpr int bandCount = 7;
// Position 4 is mixed with (plain) position 14.
constexpr int mixedPosition = 4;
constexpr int mixingPosition = 14;
constexpr int keyMaskedPosition = 3;
constexpr int addSaltPosition = 61;
constexpr int subtractSaltPosition = 62;
constexpr int clearedPosition = 63;

inline std::uint8_t KeyByte(std::uint32_t key, int index)
{
    return std::uint8_t(key >> (8 * index));
}

// The byte each band is XORed with: k0, k3, A, k2, k1, B, k0.
inline void BandBytes(std::uint32_t key, std::uint8_t bytes[bandCount])
{
    bytes[0] = KeyByte(key, 0);
    bytes[1] = KeyByte(key, 3);
    bytes[2] = ScramblerConstants::bandMaskA;
    bytes[3] = KeyByte(key, 2);
    bytes[4] = KeyByte(key, 1);
    bytes[5] = ScramblerConstants::bandMaskB;
    bytes[6] = KeyByte(key, 0);
}

inline void XorBands(std::uint8_t data[size], std::uint32_t key)
{
    std::uint8_t bytes[bandCount];
    BandBytes(key, bytes);
    for (int band = 0; band < bandCount; ++band)
        for (int i = 0; i < bandLength; ++i)
            data[bandFirst + band * bandLength + i] ^= bytes[band];
}

// Scrambles with a non-zero key and the given random byte; position 64
// receives the salt. Does not check anything.
inline void Scramble(std::uint8_t data[size], std::uint32_t key, std::uint8_t randomByte)
{
    const std::uint8_t salt = randomByte | ScramblerConstants::saltMask;
    data[OutputReport::saltByte] = salt;
    data[OutputReport::commandCode] ^= salt;
    data[keyMaskedPosition] ^= std::uint8_t(KeyByte(key, 2) | ScramblerConstants::keyMask);
    data[mixedPosition] ^= data[mixingPosition];
    XorBands(data, key);
    data[clearedPosition] = 0;
    data[addSaltPosition] = std::uint8_t(data[addSaltPosition] + salt);
    data[subtractSaltPosition] = std::uint8_t(data[subtractSaltPosition] - salt);
}

// The exact inverse of Scramble for positions 0..63 (what the module does).
// Position 63, which Scramble clears, comes back as 0.
inline void Unscramble(std::uint8_t data[size], std::uint32_t key)
{
    const std::uint8_t salt = data[OutputReport::saltByte];
    data[addSaltPosition] = std::uint8_t(data[addSaltPosition] - salt);
    data[subtractSaltPosition] = std::uint8_t(data[subtractSaltPosition] + salt);
    data[clearedPosition] = 0;
    XorBands(data, key);
    data[mixedPosition] ^= data[mixingPosition];
    data[keyMaskedPosition] ^= std::uint8_t(KeyByte(key, 2) | ScramblerConstants::keyMask);
    data[OutputReport::commandCode] ^= salt;
}

// The whole send-side scrambling. Key 0: the report goes out plain with
// position 64 = 0. Otherwise it is scrambled and checked by unscrambling a
// copy; when that does not give back positions 0..63 (plain position 63 was
// not 0), all 65 plain bytes are put back and the report goes out plain.
// Returns true when the buffer now holds a scrambled report.
inline bool EncodeData(std::uint8_t data[size], std::uint32_t key, std::uint8_t randomByte)
{
    std::uint8_t plain[size];
    std::memcpy(plain, data, size);
    if (key == 0) {
        data[OutputReport::saltByte] = 0;
        return false;
    }
    Scramble(data, key, randomByte);
    std::uint8_t check[size];
    std::memcpy(check, data, size);
    Unscramble(check, key);
    if (std::memcmp(check, plain, OutputReport::saltByte) != 0) {
        std::memcpy(data, plain, size);
        return false;
    }
    return true;
}

} // namespace ReportScrambler
