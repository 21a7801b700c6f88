/*
 * Keeps the process-wide table of held module paths, each with its last identity record. Every
 * function takes one mutex for its whole body.
 */
#include "device/heldmodules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct Table
{
    QMutex mutex;
    QHash<QByteArray, DeviceInfoRecord> held;
};

Table& TheTable()
{
    // The function-local static is created on first use, so the table exists before any caller
    // reaches it.
    static Table table;
    return table;
}
} // namespace

namespace HeldModules {
bool Claim(const QByteArray& path)
{
    Table& table = TheTable();
    QMutexLocker lock(&table.mutex);
    if (table.held.contains(path))
        return false;
    // A fresh claim starts with an empty identity until SetInfo fills it.
    table.held.insert(path, DeviceInfoRecord());
    return true;
}

void Release(const QByteArray& path)
{
    Table& table = TheTable();
    QMutexLocker lock(&table.mutex);
    table.held.remove(path);
}

bool IsHeld(const QByteArray& path)
{
    Table& table = TheTable();
    QMutexLocker lock(&table.mutex);
    return table.held.contains(path);
}

void SetInfo(const QByteArray& path, const DeviceInfoRecord& info)
{
    Table& table = TheTable();
    QMutexLocker lock(&table.mutex);
    const auto entry = table.held.find(path);
    // A path that is not held is not added here, so only Claim creates entries.
    if (entry != table.held.end())
        entry.value() = info;
}

std::optional<DeviceInfoRecord> Info(const QByteArray& path)
{
    Table& table = TheTable();
    QMutexLocker lock(&table.mutex);
    const auto entry = table.held.constFind(path);
    if (entry == table.held.constEnd())
        return std::nullopt;
    return entry.value();
}
} // namespace HeldModules
