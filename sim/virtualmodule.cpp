/*
 * Holds the module's core: construction, command intake and dispatch, the timed real-time stream
 * and the output queue the bus drains. Receive descrambles and records each write, and
 * HandleCommand routes it by code to a handler for its group, which answers through Reply. Produce
 * emits stream reports on a fixed grid, and the bus collects them with TakeOutput.
 */
#include "virtualmodule.h"

#include "config/drivercodec.h"
#include "device/reportlayout.h"

#include <algorithm>

namespace {
// The serial of a module made without one.
constexpr ModuleScrambler::Serial defaultSerial = {0x5A, 0x38, 0x38, 0x01, 0x4D, 0x41, 0x52, 0x4C,
                                                   0x00, 0x17, 0x2C, 0x9E, 0x00, 0x00, 0x04, 0x21};
} // namespace

VirtualModule::VirtualModule(Config config) : config(std::move(config))
{
    // Storing the default serial makes it visible through Configuration(); the flash filler below
    // is seeded with the key derived from it, so modules with different serials get different
    // filler.
    if (!this->config.serial)
        this->config.serial = defaultSerial;
    SetName(this->config.name);
    LoadStoredValues();
    flash.Fill({this->config.appVersionHigh, this->config.appVersionLow}, Key());
}

ModuleScrambler::Serial VirtualModule::Serial() const
{
    return config.serial.value_or(defaultSerial);
}

std::uint32_t VirtualModule::Key() const
{
    return ModuleScrambler::KeyFromSerial(Serial());
}

void VirtualModule::CorruptNextReply(Corruption corrupt)
{
    // An empty function is replaced by the inverting one, so a stored corruption is always
    // callable; Reply applies it once and then resets it.
    if (!corrupt) {
        corrupt = [](ModuleReport& report) {
            for (auto& byte : report)
                byte = static_cast<std::uint8_t>(~byte);
        };
    }
    corruption = std::move(corrupt);
}

std::vector<int> VirtualModule::ReceivedCodes() const
{
    std::vector<int> codes;
    codes.reserve(received.size());
    for (const auto& command : received)
        codes.push_back(command.code);
    return codes;
}

void VirtualModule::Receive(const ModuleScrambler::Report& written, std::int64_t nowUs)
{
    ReceivedCommand command;
    command.report = written;
    command.timeUs = nowUs;
    // Only scrambled writes are descrambled, and the code is read afterwards, so it is the plain
    // command byte either way.
    command.scrambled = ModuleScrambler::IsScrambled(written);
    if (command.scrambled)
        ModuleScrambler::Descramble(command.report, Key());
    command.code = command.report[OutputReport::commandCode];
    received.push_back(command);
    // The command is recorded before it is handled, and TakeDriverModeByte sees every command
    // after its group handler has run.
    HandleCommand(received.back());
    TakeDriverModeByte(received.back());
}

void VirtualModule::HandleCommand(const ReceivedCommand& command)
{
    switch (command.code) {
    case Command::getDeviceInfo:
    case Command::setDriverName:
    case Command::getDriverName:
        HandleIdentity(command);
        break;
    case Command::enableRTStream:
        HandleStream(command);
        break;
    case Command::setStepFrequency:
    case Command::enableDriver:
    case Command::writePWM:
    case Command::writeTrajectory:
    case Command::stopTrajectory:
    case Command::setHome:
    case Command::testButtons:
        HandleMotion(command);
        break;
    case Command::writeDriverValues:
    case Command::getDriverRegisters:
    case Command::saveDriverValues:
    case Command::resetFaults:
    case Command::getOtherSettings:
        HandleRegisters(command);
        break;
    case Command::restartDevice:
    case Command::eraseSector:
    case Command::writeSubsector:
    case Command::writeSignature:
    case Command::readSectorChecksum:
        HandleBootloader(command);
        break;
    default:
        // Commands of groups not modelled yet are recorded and otherwise ignored.
        break;
    }
}

void VirtualModule::Produce(std::int64_t nowUs)
{
    // With the next report due at 0 and nowUs at 25000, the loop sends reports stamped 0, 10000
    // and 20000 and leaves 30000 due. Before each report, motion and physics are brought to that
    // report's time.
    while (nextStreamUs && *nextStreamUs <= nowUs) {
        AdvanceMotion(*nextStreamUs);
        AdvancePhysics(*nextStreamUs);
        Send(RealTimeReport(), *nextStreamUs);
        *nextStreamUs += streamPeriodUs;
    }
    // Motion then catches up to nowUs itself, between stream reports.
    AdvanceMotion(nowUs);
}

std::deque<VirtualModule::SentReport> VirtualModule::TakeOutput()
{
    // Swapping with an empty deque hands over everything and leaves output empty in one step.
    std::deque<SentReport> taken;
    taken.swap(output);
    return taken;
}

void VirtualModule::PowerDown()
{
    StopMotionAtPowerDown();
    nextStreamUs.reset();
    output.clear();
    LoadStoredValues();
}

void VirtualModule::Reply(ModuleReport report, std::int64_t timeUs)
{
    if (silent)
        return;
    // Dropping is checked before corruption, so a pending corruption waits for the first reply
    // that is actually sent. A silent module uses up neither.
    if (repliesToDrop > 0) {
        --repliesToDrop;
        return;
    }
    if (corruption) {
        (*corruption)(report);
        corruption.reset();
    }
    output.push_back({report, timeUs});
}

void VirtualModule::Send(const ModuleReport& report, std::int64_t timeUs)
{
    if (!silent)
        output.push_back({report, timeUs});
}

std::string VirtualModule::NumberedName(int number)
{
    const std::string first = "Virtual bench module";
    // Number 1 and anything below it get the bare name; 3 gives "Virtual bench module 3".
    return number <= 1 ? first : first + " " + std::to_string(number);
}

namespace {
// Where the step mode and DC-motor mode sit in the CTRL and OFF registers.
constexpr int ctrlStepModeShift = 3;
// Four bits starting at bit 3 give the mask 0x78.
constexpr std::uint16_t ctrlStepModeBits = 0xF << ctrlStepModeShift;
constexpr std::uint16_t offPwmModeBit = 0x100;
} // namespace

void VirtualModule::DriverValues::SetModeByte(std::uint8_t mode)
{
    modeByte = mode;
    // Other modes leave the PWM bit as it was: it is set here but never cleared.
    if (mode == DriverMode::dcMotor)
        registers[DriverCodec::Reg::OFF] |= offPwmModeBit;
}

void VirtualModule::DriverValues::SetStepMode(int code)
{
    std::uint16_t& ctrl = registers[DriverCodec::Reg::CTRL];
    // Only the four step-mode bits change; the mask cuts a code above 15 to its low four bits.
    ctrl = std::uint16_t((ctrl & ~ctrlStepModeBits) |
                         ((code << ctrlStepModeShift) & ctrlStepModeBits));
}

std::optional<unsigned> VirtualModule::FixedValueNamed(const std::string& name)
{
    static const std::pair<const char*, unsigned> named[] = {
        {"mode", fixedModeByte},          {"address", fixedAddress},
        {"modbus", fixedModbusConfig},    {"idle", fixedIdleCurrent},
        {"reduced", fixedReducedCurrent}, {"temperature", fixedTemperatureLimit},
        {"maxspeed", fixedMaxSpeed},
    };
    for (const auto& [text, bit] : named) {
        if (name == text)
            return bit;
    }
    return std::nullopt;
}
