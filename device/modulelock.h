#pragma once

#include <QByteArray>

// hidraw opens are not exclusive: an advisory lock on the device node keeps
// a second running program from driving the same motor.
namespace ModuleLock {
enum class Outcome
{
    Locked,      // *fd holds the lock until it is closed
    NoLock,      // not a node we can open (a virtual module): go on without one
    HeldByOther, // another program holds it
};

Outcome Take(const QByteArray& path, int* fd);
// Closes a descriptor that Take returned; -1 is passed over.
void Release(int fd);

// Without the udev rule the module is listed, but its hidraw node is not
// the user's to open. hidapi does not say why an open failed, so the node
// is asked directly, with the rights an open would use.
bool IsPermissionDenied(const QByteArray& path);
} // namespace ModuleLock
