/*
 * Lists the firmware scenarios the bench offers and applies one to a virtual module. Apply starts
 * from the current version with the valid signature, lowers the minor version or swaps in the
 * corrupted signature as the kind demands, installs that identity on the module and only then
 * replugs it on the virtual bus.
 */
#include "sim/firmwarescenario.h"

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
    VirtualFlash::Version version{ModuleIdentity::firmwareVersionMajor,
                                  ModuleIdentity::firmwareVersionMinor};
    std::uint32_t signature = ModuleIdentity::validSignature;
    bool bootloader = false;
    switch (kind) {
    case Kind::current:
        break;
    case Kind::oldVersion:
        version.second = oldVersionMinor;
        break;
    // A module with a bad signature would never leave its boot loader, so it is started there
    // directly.
    case Kind::corruptedSignature:
        signature = corruptedSignature;
        bootloader = true;
        break;
    case Kind::bootloader:
        bootloader = true;
        break;
    }
    module.InstallFirmware(version, signature, bootloader);
    // The replug comes after the install, so the fresh device-info exchange already reports the
    // new version, signature and mode byte.
    VirtualBus::Replug(module);
}

} // namespace FirmwareScenario
