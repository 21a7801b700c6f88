#pragma once

// The hidapi functions for the fuzz targets, without any device: hid_read
// hands out the loaded bytes as the module's 64-byte reports, one per call
// (a shorter rest as a short read), then 0 ("nothing pending"); every write
// succeeds; nothing is ever listed or opened.

#include <cstddef>
#include <cstdint>

namespace ScriptedHid {

// Replaces what hid_read hands out.
void Load(const std::uint8_t* data, std::size_t size);
bool Pending();

} // namespace ScriptedHid
