#include "device/moduleprobe.h"

#include "device/deviceids.h"
#include "device/hidpoll.h"
#include "device/incomingreports.h"
#include "device/modulelock.h"
#include "device/reportscrambler.h"

#include <QRandomGenerator>

#include <hidapi.h>

namespace {
QString FromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// One device-info request on an open handle; before the key is known the
// module takes requests scrambled with key 0.
void AskIdentity(hid_device* handle, ModuleListing& module, int replyTimeoutMs)
{
    unsigned char request[OutputReport::size] = {};
    request[OutputReport::commandCode] = Command::getDeviceInfo;
    const auto salt = static_cast<unsigned char>(QRandomGenerator::global()->generate());
    ReportScrambler::EncodeData(request, 0, salt);
    if (hid_write(handle, request, OutputReport::size) < 0) {
        module.state = ModuleListing::State::Unopenable;
        return;
    }
    unsigned char reply[InputReport::readRoom] = {};
    if (PollForReport(handle, reply, replyTimeoutMs, IsDeviceInfoReply) == PollOutcome::Received) {
        DecodeDeviceInfo(reply, module.info);
        module.state = ModuleListing::State::Answered;
    }
}
} // namespace

bool IsZorvekModule(const hid_device_info* entry)
{
    return entry->vendor_id == DeviceIds::vendorId && entry->product_id == DeviceIds::productId &&
           entry->manufacturer_string &&
           FromWide(entry->manufacturer_string) == QLatin1String(DeviceIds::manufacturer);
}

QList<ModuleListing> ListModules(bool readInfo, int replyTimeoutMs)
{
    QList<ModuleListing> modules;
    hid_device_info* list = hid_enumerate(0, 0);
    for (const hid_device_info* entry = list; entry; entry = entry->next) {
        if (!IsZorvekModule(entry))
            continue;
        ModuleListing module;
        module.path = QByteArray(entry->path ? entry->path : "");
        module.serial = FromWide(entry->serial_number);
        module.product = FromWide(entry->product_string);
        if (zorvekDrv.connected && module.path == zorvekDrv.heldPath) {
            module.state = ModuleListing::State::Connected;
            module.info = zorvekDrv.DeviceInfo;
        } else if (readInfo) {
            int lockFd = -1;
            if (ModuleLock::Take(module.path, &lockFd) == ModuleLock::Outcome::HeldByOther) {
                module.state = ModuleListing::State::InUse;
            } else if (hid_device* handle = hid_open_path(module.path.constData())) {
                hid_set_nonblocking(handle, 1);
                AskIdentity(handle, module, replyTimeoutMs);
                hid_close(handle);
            } else {
                module.state = ModuleListing::State::Unopenable;
            }
            ModuleLock::Release(lockFd);
        }
        modules.append(module);
    }
    hid_free_enumeration(list);
    return modules;
}
