#pragma once

#include "config/records.h"

#include <QString>

// Whether the module took a values write: what it reads back against what
// was sent. Empty when it did; otherwise the one line that says what it
// holds instead ("module <serial> did not take the settings (register 2
// reads 0x01d, 0x11d was sent)").
QString ValuesNotTaken(const QString& serial, const RegisterImage& sent, const QString& nameSent,
                       const RegisterImage& readBack, const QString& nameReadBack);
