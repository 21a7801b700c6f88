/*
 * Lists the firmware scenarios the bench offers and puts a module into one of them by rewriting
 * its configuration and plugging it in again.
 */
#include "firmwarescenario.h"

#include "sim/virtualbus.h"

namespace {
// One version before the firmware the application carries.
constexpr std::uint8_t oldVersionMinor = ModuleIdentity::firmwareVersionMinor - 1;
// The valid signature with one bit flipped.
constexpr std::uint32_t corruptedSignature = ModuleIdentity::validSignature ^ 0x00000100;
} // namespace

namespace FirmwareScenario {

const std::vector<Entry>& Entries()
{
    // Built once on first call; its order is the order of the bench's list.
    static const std::vector<Entry> entries = {
        {Kind::current, "Current firmware (0x0121)"},
        {Kind::oldVersion, "Old firmware version (0x0120)"},
        {Kind::corruptedSignature, "Corrupted signature (stays in boot loader)"},
        {Kind::bootloader, "Start in boot loader"},
    };
    return entries;
}

void Apply(VirtualModule& module, Kind kind)
{
    // All four fields are reset to the current firmware first, so a scenario never carries over
    // parts of the one before.
    VirtualModule::Config& config = module.Configuration();
    config.appVersionHigh = ModuleIdentity::firmwareVersionMajor;
    config.appVersionLow = ModuleIdentity::firmwareVersionMinor;
    config.modeByte = ModuleModeByte::application;
    config.signature = ModuleIdentity::validSignature;
    switch (kind) {
    case Kind::current:
        break;
    case Kind::oldVersion:
        config.appVersionLow = oldVersionMinor;
        break;
    case Kind::corruptedSignature:
        config.signature = corruptedSignature;
        // A broken signature also leaves the module in its boot loader.
        config.modeByte = ModuleIdentity::bootloaderModeByte;
        break;
    case Kind::bootloader:
        config.modeByte = ModuleIdentity::bootloaderModeByte;
        break;
    }
    // The module starts again from the changed configuration.
    VirtualBus::Replug(module);
}

} // namespace FirmwareScenario
