#include "firmware/firmwareimage.h"

#include "device/reportlayout.h"

#include <QFile>

// The core is a static library: nothing would pull its resource object into
// the executable, so the resource is registered by name before its first
// use. The macro must be used outside any namespace.
static void RegisterFirmwareResource()
{
    Q_INIT_RESOURCE(firmware);
}

const QByteArray& FirmwareImage::Data()
{
    static const QByteArray image = [] {
        RegisterFirmwareResource();
        QFile file(QString::fromLatin1(resourcePath));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        const QByteArray bytes = file.readAll();
        return bytes.size() == ModuleFlash::imageBytes ? bytes : QByteArray();
    }();
    return image;
}
