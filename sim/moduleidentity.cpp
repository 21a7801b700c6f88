// Commands 1, 192 and 193: who the module is and its custom name.

#include "virtualmodule.h"

#include "device/reportlayout.h"

#include <algorithm>
#include <cstdio>

using namespace ModuleReportBytes;

static_assert(OutputReport::nameMaxBytes == VirtualModule::nameBytes &&
                  InputReport::nameBytes == VirtualModule::nameBytes,
              "the name command and the name reply carry the same 32 bytes");

// Device-info and name requests are answered at the command's time; setting the name sends no
// reply.
void VirtualModule::HandleIdentity(const ReceivedCommand& command)
{
    switch (command.code) {
    case Command::getDeviceInfo:
        Reply(DeviceInfoReport(), command.timeUs);
        break;
    case Command::setDriverName: {
        // The application clears positions 3 to 63 before it copies the
        // name, so the 32 bytes taken here end in zeros for a shorter name.
        const auto first = command.report.begin() + OutputReport::nameFirst;
        // Exactly nameBytes bytes are copied from nameFirst whatever the name's length, so no byte
        // of the previous name survives.
        std::copy(first, first + nameBytes, storedName.begin());
        break;
    }
    case Command::getDriverName:
        Reply(NameReport(), command.timeUs);
        break;
    default:
        break;
    }
}

// Builds the reply the application reads after each plug-in. The mode byte set by InstallFirmware
// or Boot tells it whether the boot loader or the application answers, next to both version pairs,
// the signature, the serial and the live voltage and temperature codes.
ModuleReport VirtualModule::DeviceInfoReport() const
{
    ModuleReport report{};
    report[InputReport::replyType] = ReplyType::deviceInfo;
    report[InputReport::infoBootloaderVersionHigh] = config.bootloaderVersionHigh;
    report[InputReport::infoBootloaderVersionLow] = config.bootloaderVersionLow;
    report[InputReport::infoAppVersionHigh] = config.appVersionHigh;
    report[InputReport::infoAppVersionLow] = config.appVersionLow;
    report[InputReport::infoModeByte] = config.modeByte;
    PutBE16(report, InputReport::infoSupplyVoltage, config.live.voltageCode);
    PutBE32(report, InputReport::infoSignature, config.signature);
    const ModuleScrambler::Serial serial = Serial();
    std::copy(serial.begin(), serial.end(), report.begin() + InputReport::infoSerial);
    PutBE16(report, InputReport::infoTemperature, config.live.temperatureCode);
    return report;
}

ModuleReport VirtualModule::NameReport() const
{
    ModuleReport report{};
    report[InputReport::replyType] = ReplyType::driverName;
    std::copy(storedName.begin(), storedName.end(), report.begin() + InputReport::nameFirst);
    return report;
}

std::string VirtualModule::SerialText() const
{
    // The groups of four bytes from the last to the first, as the
    // application prints them.
    const ModuleScrambler::Serial serial = Serial();
    std::string text;
    char group[16];
    // Groups start at bytes 12, 8, 4 and 0, each printed in stored byte order as "0x" and eight
    // hex digits. Four groups joined by '-' give 43 characters, and each 10-character group fits
    // the 16-byte buffer.
    for (int start = 12; start >= 0; start -= 4) {
        std::snprintf(group, sizeof group, "0x%02X%02X%02X%02X", serial[start], serial[start + 1],
                      serial[start + 2], serial[start + 3]);
        if (!text.empty())
            text += '-';
        text += group;
    }
    return text;
}

std::string VirtualModule::Name() const
{
    // The name ends at the first zero byte, or after all nameBytes bytes when none is zero.
    const auto end = std::find(storedName.begin(), storedName.end(), 0);
    return std::string(storedName.begin(), end);
}

// Input longer than nameBytes bytes is cut there. The zero fill ends a shorter name for Name and
// NameReport.
void VirtualModule::SetName(const std::string& utf8)
{
    storedName.fill(0);
    const std::size_t count = std::min<std::size_t>(utf8.size(), nameBytes);
    std::copy(utf8.begin(), utf8.begin() + count, storedName.begin());
}
