// Control-API setters of the bench: firmware scenarios and the enable input.

#include "virtualmodule.h"

#include "virtualbus.h"

// Fills the flash with the version, then mirrors version, signature and start mode in the reported
// config. Clearing updatePending means a later Boot stays in the boot loader only for a signature
// that is not the valid one.
void VirtualModule::InstallFirmware(VirtualFlash::Version version, std::uint32_t signature,
                                    bool startInBootloader)
{
    flash.Fill(version, Key());
    config.appVersionHigh = version.first;
    config.appVersionLow = version.second;
    config.signature = signature;
    config.modeByte =
        startInBootloader ? ModuleIdentity::bootloaderModeByte : ModuleModeByte::application;
    updatePending = false;
}

void VirtualModule::SetEnableInput(bool on)
{
    SetDriverEnabled(on, VirtualBus::NowUs());
}
