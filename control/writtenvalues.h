#pragma once

#include "config/records.h"

#include <QByteArray>
#include <QString>

// Whether the module took a values write: what it reads back against what
// was sent. Empty when it did; otherwise the one line that says what it
// holds instead ("module <serial> did not take the settings (register 2
// reads 0x01d, 0x11d was sent)"). nameBytesSent are the bytes command 192
// carried (ZorvekDRV::SentNameBytes()): the name reply shows each of them
// as one character, whether they were the name's UTF-8 form or the bytes
// the module held unchanged.
QString ValuesNotTaken(const QString& serial, const RegisterImage& sent, const QString& nameSent,
                       const QByteArray& nameBytesSent, const RegisterImage& readBack,
                       const QString& nameReadBack);
