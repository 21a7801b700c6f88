#pragma once

#include "device/devicetestsupport.h"
#include "firmware/firmwareimage.h"
#include "firmware/firmwareupdater.h"
#include "messageboxprompt.h"
#include "testeddevice.h"

#include <algorithm>
#include <vector>

// The device fixture (a fresh link on an empty virtual bus with the manual
// clock, and a log to read back) plus what the firmware check needs: the
// check installed on the device object, the window's message-box prompt,
// answered by ModalAnswerer, and no remembered serial.
class FirmwareFixture : public DeviceFixture
{
public:
    FirmwareFixture()
    {
        FirmwareUpdater::Install(TestedDevice());
        TestedDevice().SetPrompt(&prompt);
        TestedDevice().ForgetModules();
    }

    ~FirmwareFixture() { TestedDevice().ForgetModules(); }

    // A module of the given program, signature and application version.
    static VirtualModule::Config ModuleConfig(bool bootloader, bool signatureValid,
                                              quint8 versionMinor)
    {
        VirtualModule::Config config;
        config.modeByte =
            bootloader ? ModuleIdentity::bootloaderModeByte : ModuleModeByte::application;
        config.signature = signatureValid ? ModuleIdentity::validSignature : 0xFFFFFFFF;
        config.appVersionHigh = ModuleIdentity::firmwareVersionMajor;
        config.appVersionLow = versionMinor;
        return config;
    }

    // Lets a restarting module come back and one enumeration tick connect it.
    // A link that has not yet noticed the module leaving does so at its next
    // receive tick.
    static void RestartAndReconnect()
    {
        if (TestedDevice().IsConnected())
            TestedDevice().USBRXTimerHandler();
        VirtualBus::AdvanceClockUs(VirtualModule::restartDelayUs);
        TestedDevice().USBEnumTimerHandler();
    }

    static const unsigned char* Image()
    {
        return reinterpret_cast<const unsigned char*>(FirmwareImage::Data().constData());
    }

    static int Count(const std::vector<int>& codes, int code)
    {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

private:
    MessageBoxPrompt prompt;
};
