/*
 * Adds a permission hint to an open failure when the node refuses this user.
 */
#include "openfailurehint.h"

#include "device/modulelock.h"

QString OpenFailureHint(const QByteArray& path)
{
    if (ModuleLock::IsPermissionDenied(path))
        return " (permission denied: see README, 'Using a real module')";
    return QString();
}
