/*
 * Compares what the module reads back after a write against what was sent, one field at a time,
 * and adds one phrase per difference to a list for the caller's message. Both functions build
 * their lists through the two local Compare overloads. One prints hexadecimal with a fixed digit
 * count, and the other prints decimal. Register values are cut to the module's twelve bits on both
 * sides before comparing.
 */
#include "control/writtenvalues.h"

#include "config/controltext.h"
#include "device/drivervaluesreport.h"
#include "device/incomingreports.h"
#include "device/reportlayout.h"

namespace {
// The registers that carry the driver values (all but STATUS), of which
// the module keeps 12 bits each.
constexpr int settingRegisters = RegisterImage::count - 1;
// Masking both sides keeps bits above the twelve the module stores from counting as a difference:
// a sent 0x111D and a read-back 0x011D both become 0x11D and match.
constexpr quint32 registerBits = 0xFFF;

QString Hex(quint32 value, int digits)
{
    // The digit count pads with zeros and the letters come out lower case, so Hex(0x1D, 3) gives
    // "0x01d".
    return QString("0x%1").arg(value, digits, 16, QChar('0'));
}

void Compare(QStringList& notTaken, const QString& field, quint32 sent, quint32 readBack,
             int digits)
{
    if (sent != readBack)
        notTaken.append(QString("%1 reads %2, %3 was sent")
                            .arg(field, Hex(readBack, digits), Hex(sent, digits)));
}

// The overload without a digit count, for fields that the message shows in decimal.
void Compare(QStringList& notTaken, const QString& field, qint64 sent, qint64 readBack)
{
    if (sent != readBack)
        notTaken.append(QString("%1 reads %2, %3 was sent").arg(field).arg(readBack).arg(sent));
}
} // namespace

QStringList ValuesNotTaken(const RegisterImage& sent, const DriverSettingsRecord& sentSettings,
                           const QString& nameSent, const QByteArray& nameBytesSent,
                           const RegisterImage& readBack,
                           const DriverSettingsRecord& readBackSettings,
                           const QString& nameReadBack)
{
    QStringList notTaken;
    // The loop stops one short of RegisterImage::count, so the last register never enters the
    // comparison.
    for (int i = 0; i < settingRegisters; ++i)
        Compare(notTaken, QString("register %1").arg(i), sent.Register[i] & registerBits,
                readBack.Register[i] & registerBits, 3);
    Compare(notTaken, "the mode byte", DriverCodec::ModeByte(sentSettings),
            DriverCodec::ModeByte(readBackSettings));
    Compare(notTaken, "TemperatureLimit", sent.TemperatureLimitByte, readBack.TemperatureLimitByte);
    Compare(notTaken, "IdleCurrent (its code)", sent.IdleCurrentCode, readBack.IdleCurrentCode, 3);
    Compare(notTaken, "ReducedCurrent (its code)", sent.ReducedCurrentCode,
            readBack.ReducedCurrentCode, 3);
    Compare(notTaken, "I2CAddress", quint32(sentSettings.I2CAddress) & 0xFF,
            quint32(readBackSettings.I2CAddress) & 0xFF, 2);
    // Only the sent side is masked: bits outside modbusConfigMask in the record are not expected
    // back, while any such bit in the read-back value still shows as a mismatch.
    Compare(notTaken, "ModbusConfig", sentSettings.ModbusConfig & OutputReport::modbusConfigMask,
            readBackSettings.ModbusConfig);
    // The module holds the bytes sent; its reply shows each byte as a character.
    const QString expected = DecodeDriverName(
        reinterpret_cast<const unsigned char*>(nameBytesSent.constData()), nameBytesSent.size());
    // The read-back is held against the decoded sent bytes, not nameSent, so a name cut to the
    // byte limit still matches; the message still shows the name as given.
    if (nameReadBack != expected)
        notTaken.append(QString("the name reads \"%1\", \"%2\" was sent")
                            .arg(EscapeControls(nameReadBack), EscapeControls(nameSent)));
    return notTaken;
}

QStringList TrajectoryNotTaken(const TrajectoryData& sent, const TrajectoryData& readBack)
{
    QStringList notTaken;
    Compare(notTaken, "MaxSpeed", sent.MaxSpeed, readBack.MaxSpeed);
    Compare(notTaken, "MaxAccel", sent.MaxAccel, readBack.MaxAccel);
    Compare(notTaken, "MaxDecel", sent.MaxDecel, readBack.MaxDecel);
    Compare(notTaken, "EnableEndSwitch", sent.EnableEndSwitch, readBack.EnableEndSwitch);
    Compare(notTaken, "NCTypeSwitch", sent.NCTypeSwitch, readBack.NCTypeSwitch);
    Compare(notTaken, "AutoRunInvertDirection", sent.AutoRunInvertDirection,
            readBack.AutoRunInvertDirection);
    Compare(notTaken, "BIN1Steps", sent.BIN1Steps, readBack.BIN1Steps);
    Compare(notTaken, "BIN2Steps", sent.BIN2Steps, readBack.BIN2Steps);
    return notTaken;
}
