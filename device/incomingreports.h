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
