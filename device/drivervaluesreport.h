#pragma once

// The driver settings on the wire: the command 128 payload built from the
// register image and the record, and the two replies that carry them back
// (0x81 the register image, 0x87 the trajectory settings). Pure functions
// of their arguments, table-tested beside the register codec.

#include "config/records.h"

#include <QtGlobal>

namespace DriverCodec {

// The module's mode byte: auto run wins over the BINx buttons, which win
// over DC-motor mode; none of them is the default step/dir mode.
quint8 ModeByte(const DriverSettingsRecord& settings);

// Command 128 payload into the 65-byte output report (command code included).
void PutWriteValuesPayload(const RegisterImage& image, const DriverSettingsRecord& settings,
                           unsigned char* outputReport);
// The register image, address, Modbus setting and the two stand-alone modes
// of a 0x81 reply (64-byte input report).
void TakeDriverValuesReply(const unsigned char* inputReport, RegisterImage& image,
                           DriverSettingsRecord& settings);
// The trajectory settings of a 0x87 reply.
void TakeOtherSettingsReply(const unsigned char* inputReport, TrajectoryData& trajectory);

} // namespace DriverCodec
