#pragma once

#include "device/zorvekdrv.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The modules on the bus, each asked for its identity on its own short
// exchange, without connecting the device object to any of them.
struct ModuleListing
{
    enum class State
    {
        Answered,   // info holds its device-info reply
        Silent,     // opened, but no reply in time
        InUse,      // another program holds it
        Unopenable, // the system refused to open it
        Connected,  // a device object of this process holds it
    };
    QByteArray path;
    QString serial;
    QString product;
    State state = State::Silent;
    DeviceInfoRecord info;
};

// Whether the module at path could be taken now, found by opening and
// closing it without sending anything: Connected (held in this process),
// InUse (another program holds it), Unopenable, or Silent (free).
ModuleListing::State OpenStateOf(const QByteArray& path);

// Every matching module, in bus order. With readInfo false nothing is opened
// and every entry is Silent (or Connected).
QList<ModuleListing> ListModules(bool readInfo, int replyTimeoutMs);
