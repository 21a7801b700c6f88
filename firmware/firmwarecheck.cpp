// After each device-info reply: is the module's firmware the one we carry,
// and is it intact? With the operator's consent it is brought up to date,
// in the boot loader at once, from the application through a restart.

#include "firmware/firmwareupdater.h"

#include "device/operatorprompt.h"

namespace {
const char* const mismatchTitle = "Device firmware mismatch detected.";
const char* const corruptionTitle = "Device firmware corruption detected.";

QString MismatchText(const DeviceInfoRecord& info, const char* action)
{
    return QString::asprintf("Device firmware mismatch detected. Device FW version: 0x%02X%02X, "
                             "update version: 0x%02X%02X. %s",
                             info.AppVersionHigh, info.AppVersionLow,
                             ModuleIdentity::firmwareVersionMajor,
                             ModuleIdentity::firmwareVersionMinor, action);
}
} // namespace

void FirmwareUpdater::Install(ZorvekDRV& device)
{
    device.SetDeviceInfoCheck(
        [](ZorvekDRV& checked) { return FirmwareUpdater(checked).CheckFirmware(); });
}

bool FirmwareUpdater::AskOperator(const QString& title, const QString& text)
{
    OperatorPrompt* prompt = device.AttachedPrompt();
    const bool agreed = prompt && prompt->question(title, text);
    device.Log(text);
    return agreed;
}

FirmwareCheck FirmwareUpdater::CheckFirmware()
{
    const DeviceInfoRecord& info = device.DeviceInfo();
    const auto updated = [](bool written) {
        return written ? FirmwareCheck::Updated : FirmwareCheck::UpdateFailed;
    };

    if (!info.BootloaderMode) {
        if (info.FirmwareCurrent)
            return FirmwareCheck::Unchanged;
        // The boot loader takes the update; the module comes back in it and
        // the next check updates without asking again.
        if (AskOperator(mismatchTitle,
                        MismatchText(info, "Click OK to restart device and update FW."))) {
            device.SetRememberedSerial(info.SerialText);
            device.RestartDevice();
            return FirmwareCheck::Restarted;
        }
        return FirmwareCheck::Unchanged;
    }

    if (!info.SignatureValid) {
        if (AskOperator(corruptionTitle,
                        "Device firmware corruption detected. Click OK to update the FW."))
            return updated(FullUpdate());
        return FirmwareCheck::Unchanged;
    }

    if (info.FirmwareCurrent)
        return FirmwareCheck::Unchanged;
    if (info.SerialText == device.RememberedSerial()) {
        const bool written = FullUpdate();
        device.SetRememberedSerial(QString());
        return updated(written);
    }
    if (AskOperator(mismatchTitle, MismatchText(info, "Click OK to update FW."))) {
        const bool written = FullUpdate();
        device.SetRememberedSerial(QString());
        return updated(written);
    }
    return FirmwareCheck::Unchanged;
}
