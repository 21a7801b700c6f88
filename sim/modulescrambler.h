#pragma once

#include <array>
#include <cstdint>

// The module's side of the output-report scrambling: it undoes what the
// application's scrambler did, with the key both sides derive from the
// module's serial number. Reports are the 65 bytes as written, position 0
// the report id.
namespace ModuleScrambler {

using Report = std::array<std::uint8_t, 65>;
using Serial = std::array<std::uint8_t, 16>;

// XOR of the four big-endian 32-bit words of the serial number.
std::uint32_t KeyFromSerial(const Serial& serial);

// A report came scrambled when its salt byte is set and position 63 is 0:
// the scrambler always clears 63 and never sends a salt of 0, while a plain
// report has salt 0 (key 0) or, when the scrambler had to give up on it,
// a non-zero position 63.
bool IsScrambled(const Report& report);

// Undoes the scrambling in place (salt, key byte, position 4, the seven
// bands and the two salted sums). Position 63, which the scrambler
// cleared, and the salt byte stay as received.
void Descramble(Report& report, std::uint32_t key);

} // namespace ModuleScrambler
