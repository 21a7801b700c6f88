/*
 * Wraps hidapi for one module. Enumeration keeps entries with the module's USB ids and
 * manufacturer. Open claims the path in this process, opens it, takes the node lock and switches
 * to non-blocking reads; Close undoes these in reverse. ReadOne is the single read step: Poll
 * repeats it against a deadline, and Drain repeats it until nothing waits. A successful Open sets
 * handle, openPath and lockFd together, and Close clears them together.
 */
#include "device/modulelink.h"

#include "device/deviceids.h"
#include "device/heldmodules.h"
#include "device/modulelock.h"

#include <QElapsedTimer>

#include <hidapi.h>

namespace {
// A null hidapi string becomes an empty QString, so entries without a product or serial list with
// empty fields.
QString FromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
} // namespace

ModuleLink::~ModuleLink()
{
    Close();
}

bool ModuleLink::IsZorvekModule(const hid_device_info* entry)
{
    return entry->vendor_id == DeviceIds::vendorId && entry->product_id == DeviceIds::productId &&
           entry->manufacturer_string &&
           FromWide(entry->manufacturer_string) == QLatin1String(DeviceIds::manufacturer);
}

QList<ListedModule> ModuleLink::ListModules()
{
    QList<ListedModule> modules;
    // hid_enumerate(0, 0) lists every HID device, so the filtering is done here; the fields are
    // copied out before the list is freed.
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry; entry = entry->next) {
        if (IsZorvekModule(entry))
            modules.append({QByteArray(entry->path ? entry->path : ""),
                            FromWide(entry->product_string), FromWide(entry->serial_number)});
    }
    hid_free_enumeration(list);
    return modules;
}

ModuleLink::OpenResult ModuleLink::Open(const QByteArray& path)
{
    // Closing first gives back any previous module's handle, lock and claim before the new path is
    // claimed.
    Close();
    // Another link of this process has it: its lock would only refuse us as
    // if another program held it.
    if (!HeldModules::Claim(path))
        return OpenResult::HeldHere;
    hid_device* opened = hid_open_path(path.constData());
    if (!opened) {
        // Each failure path releases the claim taken above, so a failed Open leaves nothing held.
        HeldModules::Release(path);
        return ModuleLock::IsPermissionDenied(path) ? OpenResult::PermissionDenied
                                                    : OpenResult::Unopenable;
    }
    // hidraw opens are not exclusive: the lock keeps a second running
    // program from driving the same motor.
    int fd = -1;
    // Locked and NoLock both go on; only HeldByOther refuses, after closing the handle and
    // dropping the claim.
    if (ModuleLock::Take(path, &fd) == ModuleLock::Outcome::HeldByOther) {
        hid_close(opened);
        HeldModules::Release(path);
        return OpenResult::InUse;
    }
    handle = opened;
    openPath = path;
    lockFd = fd;
    // In non-blocking mode hid_read returns 0 at once when nothing waits, which ReadOne reports as
    // NothingYet.
    hid_set_nonblocking(handle, 1);
    return OpenResult::Opened;
}

void ModuleLink::Close()
{
    if (handle) {
        hid_close(handle);
        handle = nullptr;
    }
    // Release passes over -1, so Close also works on a link that never took a lock or is already
    // closed.
    ModuleLock::Release(lockFd);
    lockFd = -1;
    if (!openPath.isEmpty())
        HeldModules::Release(openPath);
    openPath.clear();
}

bool ModuleLink::Send(const unsigned char* report)
{
    // A closed link returns false without calling hidapi.
    return handle && hid_write(handle, report, OutputReport::size) >= 0;
}

ModuleLink::ReadResult ModuleLink::ReadOne(unsigned char* buffer)
{
    const int count = hid_read(handle, buffer, InputReport::readRoom);
    if (count < 0)
        return ReadResult::Failed;
    // A read of any length other than InputReport::size, including 0 from an empty queue, counts
    // as NothingYet.
    return count == InputReport::size ? ReadResult::Received : ReadResult::NothingYet;
}

ModuleLink::PollResult ModuleLink::Poll(unsigned char* buffer, int timeoutMs, const Accept& accept)
{
    QElapsedTimer clock;
    clock.start();
    do {
        switch (ReadOne(buffer)) {
        case ReadResult::Failed:
            return PollResult::Failed;
        case ReadResult::Received:
            // A report that accept refuses is overwritten by the next read into the same buffer.
            if (accept(buffer))
                return PollResult::Received;
            break;
        case ReadResult::NothingYet:
            break;
        }
    } while (!clock.hasExpired(timeoutMs));
    return PollResult::TimedOut;
}

bool ModuleLink::Drain(unsigned char* buffer)
{
    // There is no deadline: it returns only once a read finds nothing or fails.
    for (;;) {
        switch (ReadOne(buffer)) {
        case ReadResult::Received:
            continue;
        case ReadResult::NothingYet:
            return true;
        case ReadResult::Failed:
            return false;
        }
    }
}
