#pragma once

#include "config/records.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Whether the module took a write: what it reads back against what was
// sent, field by field. Each mismatch is one phrase ("register 2 reads
// 0x01d, 0x11d was sent", "I2CAddress reads 0x5c, 0x5d was sent"); an empty
// list when it took everything.

// The driver values (command 128 against the 0x81 reply: the seven setting
// registers, the mode byte, the temperature limit, the idle and reduced
// current codes, the bus address and the Modbus setting) and the name
// (command 192 against the 0xC0 reply). nameBytesSent are the bytes 192
// carried (ZorvekDRV::SentNameBytes()): the name reply shows each of them as
// one character, whether they were the name's UTF-8 form or the bytes the
// module held unchanged.
QStringList ValuesNotTaken(const RegisterImage& sent, const DriverSettingsRecord& sentSettings,
                           const QString& nameSent, const QByteArray& nameBytesSent,
                           const RegisterImage& readBack,
                           const DriverSettingsRecord& readBackSettings,
                           const QString& nameReadBack);
// The trajectory (command 177 against the 0x87 reply: the speed profile,
// the switch flags and the BINx step counts).
QStringList TrajectoryNotTaken(const TrajectoryData& sent, const TrajectoryData& readBack);
