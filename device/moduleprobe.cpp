/*
 * Probes the modules on the bus without the device object. Each listed module that this process
 * does not already hold is opened on a temporary link and sent a scrambled device-info request,
 * and its state comes from the open result and the reply. OpenStateOf makes the same
 * open-and-close check without sending anything. Each temporary ModuleLink closes its module when
 * it leaves scope, so probing holds nothing afterwards.
 */
#include "device/moduleprobe.h"

#include "device/heldmodules.h"
#include "device/incomingreports.h"
#include "device/modulelink.h"
#include "device/reportscrambler.h"

#include <QRandomGenerator>

namespace {
// One device-info request on an open link; before the key is known the
// module takes requests scrambled with key 0.
void AskIdentity(ModuleLink& link, ModuleListing& module, int replyTimeoutMs)
{
    unsigned char request[OutputReport::size] = {};
    request[OutputReport::commandCode] = Command::getDeviceInfo;
    // A fresh random salt is drawn per request; the cast keeps only its low byte.
    const auto salt = static_cast<unsigned char>(QRandomGenerator::global()->generate());
    ReportScrambler::EncodeData(request, 0, salt);
    // A failed write marks the module Unopenable, while a timeout or a failed read leaves the
    // default Silent state.
    if (!link.Send(request)) {
        module.state = ModuleListing::State::Unopenable;
        return;
    }
    unsigned char reply[InputReport::readRoom] = {};
    // IsDeviceInfoReply serves as the filter, so real-time or other reports that arrive first are
    // passed over until the deadline.
    if (link.Poll(reply, replyTimeoutMs, IsDeviceInfoReply) == ModuleLink::PollResult::Received) {
        DecodeDeviceInfo(reply, module.info);
        module.state = ModuleListing::State::Answered;
    }
}
} // namespace

ModuleListing::State OpenStateOf(const QByteArray& path)
{
    // A module held in this process is reported without trying an open.
    if (HeldModules::IsHeld(path))
        return ModuleListing::State::Connected;
    ModuleLink link;
    switch (link.Open(path)) {
    case ModuleLink::OpenResult::Opened:
        // Opened means the module is free; the link closes it again on return, and nothing is
        // asked.
        return ModuleListing::State::Silent;
    case ModuleLink::OpenResult::InUse:
        return ModuleListing::State::InUse;
    case ModuleLink::OpenResult::HeldHere:
        return ModuleListing::State::Connected;
    case ModuleLink::OpenResult::Unopenable:
    // A permission refusal is folded into Unopenable here.
    case ModuleLink::OpenResult::PermissionDenied:
        break;
    }
    return ModuleListing::State::Unopenable;
}

QList<ModuleListing> ListModules(bool readInfo, int replyTimeoutMs)
{
    QList<ModuleListing> modules;
    for (const ListedModule& listed : ModuleLink::ListModules()) {
        ModuleListing module;
        module.path = listed.path;
        module.serial = listed.serial;
        module.product = listed.product;
        // The identity stored for a module held in this process is reported directly, with no open
        // and no exchange.
        if (const std::optional<DeviceInfoRecord> held = HeldModules::Info(module.path)) {
            module.state = ModuleListing::State::Connected;
            module.info = *held;
        } else if (readInfo) {
            ModuleLink link;
            switch (link.Open(module.path)) {
            case ModuleLink::OpenResult::Opened:
                AskIdentity(link, module, replyTimeoutMs);
                break;
            case ModuleLink::OpenResult::InUse:
                module.state = ModuleListing::State::InUse;
                break;
            case ModuleLink::OpenResult::HeldHere:
                module.state = ModuleListing::State::Connected;
                // value_or gives an empty record when no identity has been stored for the path
                // yet.
                module.info = HeldModules::Info(module.path).value_or(DeviceInfoRecord());
                break;
            case ModuleLink::OpenResult::Unopenable:
            case ModuleLink::OpenResult::PermissionDenied:
                module.state = ModuleListing::State::Unopenable;
                break;
            }
        }
        modules.append(module);
    }
    return modules;
}
