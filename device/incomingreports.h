#pragma once

#include "device/zorvekdrv.h"

// Pure decoding of the device-info reply, shared by the connection
// handshake and the module listing of the command line.

// Versions, mode, signature, supply values and serial number of a reply.
void DecodeDeviceInfo(const unsigned char* report, DeviceInfoRecord& info);
// The report scrambling key: the four serial-number groups XOR-ed together.
quint32 ScramblingKeyOf(const DeviceInfoRecord& info);
// Reply type 0x01, or 0x00 without the name reply's marker behind it.
bool IsDeviceInfoReply(const unsigned char* report);
// The name as the name reply shows it: each byte above 0x1F one character
// of the same code, the others skipped (a UTF-8 "ü" reads back as "Ã¼").
QString DecodeDriverName(const unsigned char* bytes, int count);
