#pragma once

// The hidapi functions for the fuzz targets, without any device: hid_read
// hands out the loaded bytes as the module's 64-byte reports, one per call
// (a shorter rest as a short read), then 0 ("nothing pending"); every write
// succeeds; nothing is ever listed, and only `path` opens.

#include <cstddef>
#include <cstdint>

namespace ScriptedHid {

// The one path that opens; it is no device node, so it has no lock.
constexpr const char* path = "scripted";

// Replaces what hid_read hands out.
void Load(const std::uint8_t* data, std::size_t size);
bool Pending();

} // namespace ScriptedHid
