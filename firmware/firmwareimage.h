#pragma once

#include <QByteArray>

// The module firmware this program carries, built into the program as a
// resource (firmware/firmware.qrc), so it never depends on the working
// directory. Its version is ModuleIdentity::firmwareVersionMajor/Minor.
namespace FirmwareImage {

constexpr const char* resourcePath = ":/firmware/zorvek88-fw-0121.bin";

// The 32 768-byte image, loaded on first use. Empty when the resource is
// missing or has another size; the update then refuses to start.
const QByteArray& Data();

} // namespace FirmwareImage
