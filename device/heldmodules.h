#pragma once

#include "device/zorvekdrv.h"

#include <QByteArray>

#include <optional>

// The modules this process holds open, by path: the one table the process
// shares. A link claims its module's path before it opens it and gives it
// back when it closes, so that two device objects of one process never
// drive the same module (the lock of device/modulelock.h keeps other
// programs out, not the process that took it). The enumeration passes over
// the modules held here without a word, and a listing shows them as held
// here with the identity their holder last read. Safe from any thread.
namespace HeldModules {
// False when path is held here already; nothing changes then.
bool Claim(const QByteArray& path);
void Release(const QByteArray& path);
bool IsHeld(const QByteArray& path);
// The identity the holder of path last decoded.
void SetInfo(const QByteArray& path, const DeviceInfoRecord& info);
// That identity (empty before the first reply); none when path is not held.
std::optional<DeviceInfoRecord> Info(const QByteArray& path);
} // namespace HeldModules
