// Commands 2 to 6: the restart and the boot loader's work on the flash.

#include "virtualmodule.h"

#include "device/reportlayout.h"

#include <algorithm>

using namespace ModuleReportBytes;

namespace {
// The checksum reply carries the command code as its reply type.
constexpr std::uint8_t checksumReplyType = Command::readSectorChecksum;
constexpr std::uint32_t erasedSignature = 0xFFFFFFFF;
// What a damaged subsector write changes: one byte in its middle.
constexpr int corruptedByte = 13;
constexpr std::uint8_t corruptionMask = 0x5A;

// Reads four report bytes as a big-endian value: bytes 12 34 56 78 from position give 0x12345678.
std::uint32_t BE32(const ModuleScrambler::Report& report, int position)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | report[position + i];
    return value;
}
} // namespace

bool VirtualModule::InBootloader() const
{
    return config.modeByte == ModuleIdentity::bootloaderModeByte;
}

void VirtualModule::CorruptSubsector(int sector, int subsector)
{
    corruptSubsector = std::make_pair(sector, subsector);
}

// Hands a pending departure over once: the swap leaves departure empty, so a second call returns
// nothing.
std::optional<VirtualModule::Departure> VirtualModule::TakeDeparture()
{
    std::optional<Departure> taken;
    taken.swap(departure);
    return taken;
}

// Picks the start mode at power-up. The module stays in the boot loader when the signature is not
// the valid one or a restart from the application asked for an update, and that request is used up
// here. The reported version comes from the flash, and both bytes read as erasedByte when it holds
// no application version.
void VirtualModule::Boot()
{
    const bool stayInBootloader =
        config.signature != ModuleIdentity::validSignature || updatePending;
    updatePending = false;
    config.modeByte =
        stayInBootloader ? ModuleIdentity::bootloaderModeByte : ModuleModeByte::application;
    const auto version = flash.ApplicationVersion();
    config.appVersionHigh = version ? version->first : VirtualFlash::erasedByte;
    config.appVersionLow = version ? version->second : VirtualFlash::erasedByte;
}

void VirtualModule::HandleBootloader(const ReceivedCommand& command)
{
    const ModuleScrambler::Report& report = command.report;
    if (command.code == Command::restartDevice) {
        // From the application a restart is the way into the boot loader.
        if (!InBootloader())
            updatePending = true;
        departure = Departure{command.timeUs + restartDelayUs};
        return;
    }
    // The remaining commands belong to the boot loader; a module running its application ignores
    // them.
    if (!InBootloader())
        return;

    const int sector = report[OutputReport::blSector];
    switch (command.code) {
    case Command::eraseSector:
        // The boot loader never touches its own sectors 0 and 1. An erased
        // application is no longer signed.
        if (VirtualFlash::IsApplicationSector(sector)) {
            flash.Erase(sector);
            config.signature = erasedSignature;
        }
        break;
    case Command::writeSubsector: {
        const int subsector = report[OutputReport::blSubsector];
        // Boot-loader sectors and subsector indexes past the sector's end are dropped without a
        // write, yet the command still counts toward writesUntilUnplug.
        if (VirtualFlash::IsApplicationSector(sector) &&
            subsector < ModuleFlash::subsectorsPerSector) {
            std::array<std::uint8_t, OutputReport::blDataBytes> data;
            std::copy_n(report.begin() + OutputReport::blData, data.size(), data.begin());
            // CorruptSubsector arms a one-shot fault: only the first matching write gets byte
            // corruptedByte XORed with corruptionMask, then the arm is cleared.
            if (corruptSubsector == std::make_pair(sector, subsector)) {
                data[corruptedByte] ^= corruptionMask;
                corruptSubsector.reset();
            }
            // Each subsector holds blDataBytes, so sector 2 subsector 3 starts at 2 * sectorBytes
            // + 3 * blDataBytes.
            flash.Program(sector * ModuleFlash::sectorBytes + subsector * OutputReport::blDataBytes,
                          data.data(), static_cast<int>(data.size()));
        }
        // When armed, each write counts down; the write that brings the count to zero or below
        // sets a default-constructed Departure and disarms the count.
        if (writesUntilUnplug && --*writesUntilUnplug <= 0) {
            writesUntilUnplug.reset();
            departure = Departure{};
        }
        break;
    }
    case Command::writeSignature:
        config.signature = BE32(report, OutputReport::blSignature);
        break;
    case Command::readSectorChecksum:
        // A sector above lastSector gets no reply at all.
        if (sector <= ModuleFlash::lastSector)
            SendChecksum(sector, command.timeUs);
        break;
    default:
        break;
    }
}

// Sends the sector's checksum reply under two bench faults. Each call drops one reply while
// checksumRepliesToDrop is above zero. An armed misdirectChecksum first sends the checksum of the
// next sector, where lastSector wraps to firstApplicationSector; the right reply follows only when
// its value was true. Either fault is then used up.
void VirtualModule::SendChecksum(int sector, std::int64_t timeUs)
{
    if (checksumRepliesToDrop > 0) {
        --checksumRepliesToDrop;
        return;
    }
    ModuleReport reply{};
    reply[InputReport::replyType] = checksumReplyType;
    PutBE32(reply, InputReport::blChecksum, flash.Checksum(sector));
    reply[InputReport::blChecksumSector] = static_cast<std::uint8_t>(sector);
    if (misdirectChecksum) {
        const bool thenRight = *misdirectChecksum;
        misdirectChecksum.reset();
        ModuleReport wrong = reply;
        const int other =
            sector == ModuleFlash::lastSector ? ModuleFlash::firstApplicationSector : sector + 1;
        PutBE32(wrong, InputReport::blChecksum, flash.Checksum(other));
        wrong[InputReport::blChecksumSector] = static_cast<std::uint8_t>(other);
        Reply(wrong, timeUs);
        if (!thenRight)
            return;
    }
    Reply(reply, timeUs);
}
