#include "control/writtenvalues.h"

#include "config/controltext.h"
#include "device/incomingreports.h"

namespace {
// The registers that carry the driver values (all but STATUS), of which
// the module keeps 12 bits each.
constexpr int settingRegisters = RegisterImage::count - 1;
constexpr quint32 registerBits = 0xFFF;
} // namespace

QString ValuesNotTaken(const QString& serial, const RegisterImage& sent, const QString& nameSent,
                       const QByteArray& nameBytesSent, const RegisterImage& readBack,
                       const QString& nameReadBack)
{
    for (int i = 0; i < settingRegisters; ++i) {
        if ((readBack.Register[i] & registerBits) != (sent.Register[i] & registerBits))
            return QString("module %1 did not take the settings (register %2 reads 0x%3, 0x%4 "
                           "was sent)")
                .arg(serial)
                .arg(i)
                .arg(readBack.Register[i], 3, 16, QChar('0'))
                .arg(sent.Register[i], 3, 16, QChar('0'));
    }
    // The module holds the bytes sent; its reply shows each byte as a character.
    const QString expected = DecodeDriverName(
        reinterpret_cast<const unsigned char*>(nameBytesSent.constData()), nameBytesSent.size());
    if (nameReadBack != expected)
        return QString("module %1 did not take the name \"%2\"")
            .arg(serial, EscapeControls(nameSent));
    return QString();
}
