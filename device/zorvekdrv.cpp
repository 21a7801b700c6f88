#include "device/zorvekdrv.h"

#include "device/linkdelay.h"
#include "device/logger.h"
#include "device/operatorprompt.h"

#include <QTimer>

ZorvekDRV::ZorvekDRV(QObject* parent)
    : QObject(parent), usbEnumTimer(new QTimer(this)), usbRxTimer(new QTimer(this))
{
    driverSettings.TDRIVE = 0;
    driverSettings.IDRIVE = 0;
}

// The module is closed without a log line: the owner detached what it
// wanted told (Shutdown) before it let the object go.
ZorvekDRV::~ZorvekDRV()
{
    usbEnumTimer->stop();
    usbRxTimer->stop();
    logger = nullptr;
    prompt = nullptr;
}

void ZorvekDRV::InitTimers(bool watchBus)
{
    connect(usbEnumTimer, &QTimer::timeout, this, &ZorvekDRV::USBEnumTimerHandler,
            Qt::UniqueConnection);
    if (watchBus)
        usbEnumTimer->start(enumPeriodMs);
    connect(usbRxTimer, &QTimer::timeout, this, &ZorvekDRV::USBRXTimerHandler,
            Qt::UniqueConnection);
}

void ZorvekDRV::Shutdown()
{
    usbEnumTimer->stop();
    usbRxTimer->stop();
    CloseLink();
    logger = nullptr;
    prompt = nullptr;
    passedOver.clear();
    busy = 0;
}

void ZorvekDRV::ForgetModules()
{
    rtData = RTDataRecord();
    deviceInfo = DeviceInfoRecord();
    rememberedSerial.clear();
    heldNameBytes.clear();
    sentNameBytes.clear();
}

bool ZorvekDRV::IsWatchingBus() const
{
    return usbEnumTimer->isActive();
}

int ZorvekDRV::BusWatchIntervalMs() const
{
    return usbEnumTimer->interval();
}

void ZorvekDRV::StopWatchingBus()
{
    usbEnumTimer->stop();
}

bool ZorvekDRV::IsReceiving() const
{
    return usbRxTimer->isActive();
}

void ZorvekDRV::StopReceiving()
{
    usbRxTimer->stop();
}

void ZorvekDRV::ResumeReceiving()
{
    usbRxTimer->start(rxPeriodMs);
}

void ZorvekDRV::DelayMs(int ms)
{
    ZorvekLinkDelayMs(ms);
}

void ZorvekDRV::Log(const QString& line)
{
    if (logger)
        logger->write(line);
}

// An unexpected exception at an operation's edge: the operator sees a box,
// then the log gets its line.
void ZorvekDRV::ReportException(const QString& title, const QString& text, const QString& logLine)
{
    if (prompt)
        prompt->information(title, text);
    Log(logLine);
}
