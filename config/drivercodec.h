#pragma once

// The driver settings record and the predriver's register image: the
// conversions both ways and the two one-line text forms. Pure functions of
// their arguments. Where the image meets the wire (the command 128 payload,
// the 0x81 and 0x87 replies) is the device's: device/drivervaluesreport.h.

#include "config/records.h"

#include <QString>
#include <QtGlobal>

namespace DriverCodec {

// Register indexes of the image.
namespace Reg {
constexpr int CTRL = 0;
constexpr int TORQUE = 1;
constexpr int OFF = 2;
constexpr int BLANK = 3;
constexpr int DECAY = 4;
constexpr int STALL = 5;
constexpr int DRIVE = 6;
constexpr int STATUS = 7;
} // namespace Reg

// Gate-drive codes that a predriver speed preset stands for.
struct PredriverCodes
{
    qint32 DTIME;
    qint32 TDRIVE;
    qint32 IDRIVE;
};

// The preset table; a speed outside 0..3 gets the codes of 0 ("Fast").
PredriverCodes PredriverCodesFor(qint32 predriverSpeed);

// A winding current in A as the module's current code: bits 0..7 the
// torque step count, bits 8..9 the sense amplifier gain code. The highest
// gain that still fits the torque into 8 bits is chosen (40, 20, 10, 5).
quint32 CurrentToCode(double amps);
double CodeToCurrent(quint32 code);

// The register image of a record. Each field is masked to its bit width,
// so that a value out of range never spills into a neighbouring field.
RegisterImage Encode(const DriverSettingsRecord& settings);
// The record fields that the registers carry; the others keep their values.
void Decode(const RegisterImage& image, DriverSettingsRecord& settings);

// The settings list: 13 fields separated by ';', currents and the 0.5 us
// times with one decimal, the blanking time with two.
QString SettingsList(const DriverSettingsRecord& settings);
// Stores the 13 fields after the name of a configuration text. Fields
// missing at the end of a short text leave their record fields alone; a
// field that does not parse gives 0.
void ParseSettingsList(const QString& text, DriverSettingsRecord& settings);
// The register list: the eight registers, the temperature-limit byte, the
// idle and reduced current codes and the bus address as sent.
QString RegisterList(const RegisterImage& image, qint32 i2cAddress);

} // namespace DriverCodec
