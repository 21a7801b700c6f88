// Control-API setters the bench's firmware scenarios use.

#include "virtualmodule.h"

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
