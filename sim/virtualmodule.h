#pragma once

#include "device/deviceids.h"
#include "device/reportlayout.h"
#include "modulemotion.h"
#include "modulephysics.h"
#include "modulereport.h"
#include "modulescrambler.h"
#include "virtualflash.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A Zorvek88 module as seen from its own side of the USB link: it takes the
// 65-byte output reports the application writes, undoes their scrambling,
// answers each command with its input report and, once asked, streams a
// real-time report every 10 ms of its clock. The virtual bus (virtualbus.h)
// owns every module, feeds it the writes and delivers what it produces to
// the open handles; tests and the bench window act on it through the
// setters below. Not thread-safe: use it from the thread that calls hid_*.
class VirtualModule
{
public:
    // What the real-time report (and partly the device-info reply) carries.
    // Raw fields hold the codes as they travel; the helpers convert the
    // natural ones from and to engineering units.
    struct Live
    {
        std::uint8_t inputPins = 0;          // bit masks: InputReport::pin...
        std::uint16_t voltageCode = 167;     // about 12.0 V
        std::int32_t position = 0;           // steps
        std::int32_t speed = 0;              // steps per second
        std::uint16_t temperatureCode = 200; // 25.0 degC
        std::uint8_t statusCode = ModuleDriverStatus::sleep;
        std::uint8_t mode = DriverMode::defaultStepDir;
        std::uint8_t gainCode = 1; // bits 0..1
        std::uint8_t currentCode = 0;
        std::uint8_t faultFlags = 0;       // bits 0..5
        std::uint16_t tickRateCode = 2500; // tick rate / 20

        // Volts = code / 1024 * 3.3 * 49.2 / 2.2; the nearest code is kept.
        void SetVoltage(double volts);
        double Voltage() const;
        // 0.125 degC per count.
        void SetTemperature(double celsius);
        double Temperature() const;
        void SetTickRate(int rate);
        int TickRate() const;
        void SetInput(std::uint8_t pinMask, bool on);
        bool Input(std::uint8_t pinMask) const { return (inputPins & pinMask) != 0; }
    };

    // --- register store (moduleregisters.cpp) ---------------------------------
    // The predriver registers and the values that travel with them: written
    // by command 128, answered by 129 with reply 0x81. The defaults are the
    // module's factory values (the default configuration, address 0x4A).
    struct DriverValues
    {
        static constexpr int registerCount = 8;
        // CTRL, TORQUE, OFF, BLANK, DECAY, STALL, DRIVE, STATUS
        std::array<std::uint16_t, registerCount> registers = {0x619, 0x787, 0x01D, 0x031,
                                                              0x500, 0xF00, 0x5AF, 0x000};
        std::uint8_t temperatureLimit = 85;
        std::uint16_t idleCurrentCode = 0x37A;
        std::uint16_t reducedCurrentCode = 0x33D;
        std::uint8_t address = 0x4A;
        std::uint8_t modeByte = DriverMode::defaultStepDir;
        std::uint8_t modbusConfig = 0;

        // The mode byte as command 128 stores it: DC-motor mode (3) sets
        // the OFF register's PWM bit too.
        void SetModeByte(std::uint8_t mode);
        // The step-mode code of the CTRL register, reserved codes (9 to 15)
        // included.
        void SetStepMode(int code);
    };
    // The trajectory settings answered by command 136 with reply 0x87.
    struct OtherSettings
    {
        std::int32_t maxSpeed = 10000;
        std::int32_t maxAccel = 2000;
        std::int32_t maxDecel = 2000;
        std::uint8_t switchFlags = InputReport::otherSwitchEnable | InputReport::otherSwitchNCType;
        std::int32_t bin1Steps = -1000;
        std::int32_t bin2Steps = 1000;
    };

    struct Config
    {
        std::uint16_t vendorId = DeviceIds::vendorId;
        std::uint16_t productId = DeviceIds::productId;
        // Empty: the enumeration entry carries a NULL manufacturer string.
        std::optional<std::string> manufacturer = std::string(DeviceIds::manufacturer);
        std::string product = "Zorvek88";
        // Empty: VirtualBus::Plug gives each module a serial of its own.
        std::optional<ModuleScrambler::Serial> serial;
        std::uint8_t bootloaderVersionHigh = 0x01;
        std::uint8_t bootloaderVersionLow = 0x03;
        std::uint8_t appVersionHigh = ModuleIdentity::firmwareVersionMajor;
        std::uint8_t appVersionLow = ModuleIdentity::firmwareVersionMinor;
        std::uint8_t modeByte =
            ModuleModeByte::application; // or ModuleIdentity::bootloaderModeByte
        std::uint32_t signature = ModuleIdentity::validSignature;
        std::string name; // the stored custom name, UTF-8, at most 32 bytes
        // What the module keeps in its flash (command 130 stores there); it
        // starts with these after every power-up.
        DriverValues storedDriverValues;
        OtherSettings storedOtherSettings;
        Live live;
        // Values the module keeps as they are whatever command 128 or 177
        // sends (FixedValue bits): a write it does not take, as its
        // read-back shows.
        unsigned fixedValues = 0;
        // Command 177 also sets the trajectory settings the other-settings
        // reply answers and command 130 stores. Off, the reply keeps what
        // the module started with, whatever 177 sent.
        bool trajectoryAnswered = false;
    };

    enum FixedValue : unsigned
    {
        fixedModeByte = 0x01,
        fixedAddress = 0x02,
        fixedModbusConfig = 0x04,
        fixedIdleCurrent = 0x08,
        fixedReducedCurrent = 0x10,
        fixedTemperatureLimit = 0x20,
        fixedMaxSpeed = 0x40,
    };
    // The bit of a fixed value by its name (mode, address, modbus, idle,
    // reduced, temperature, maxspeed); none for another name.
    static std::optional<unsigned> FixedValueNamed(const std::string& name);
    static constexpr const char* fixedValueNames =
        "mode, address, modbus, idle, reduced, temperature, maxspeed";

    // One command as the module understood it.
    struct ReceivedCommand
    {
        // Descrambled, numbered like the output report: position 0 the
        // report id, 2 the command code, 64 the salt as it arrived.
        ModuleScrambler::Report report{};
        std::uint8_t code = 0;
        std::int64_t timeUs = 0;
        bool scrambled = false;
    };

    // A report the module has sent, stamped with the module time it was due.
    struct SentReport
    {
        ModuleReport bytes{};
        std::int64_t producedUs = 0;
    };

    using Corruption = std::function<void(ModuleReport&)>;

    static constexpr std::int64_t streamPeriodUs = 10000;
    static constexpr int nameBytes = 32;
    // The stored name of the number-th module a simulator plugs in (from 1):
    // "Virtual bench module", then "Virtual bench module 2" and so on.
    static std::string NumberedName(int number);

    explicit VirtualModule(Config config);

    // --- control API for tests and the bench ---------------------------------
    // Identity and stored values; changes show in the next reply (and the
    // serial in the key used from then on).
    Config& Configuration() { return config; }
    const Config& Configuration() const { return config; }
    Live& LiveValues() { return config.live; }
    ModuleScrambler::Serial Serial() const;
    std::string SerialText() const;
    std::uint32_t Key() const;
    std::string Name() const;              // the stored name up to its first 0 byte
    void SetName(const std::string& utf8); // keeps at most 32 bytes, as command 192 does

    // A silent module takes in commands (and records them) but answers
    // nothing and streams nothing.
    void SetSilent(bool silent) { this->silent = silent; }
    bool IsSilent() const { return silent; }

    // The next count replies to commands are lost (the stream is not affected).
    void DropNextReplies(int count = 1) { repliesToDrop += count; }
    // The next reply to a command goes out changed by corrupt; by default
    // every byte is inverted, so that its reply type is no longer valid.
    void CorruptNextReply(Corruption corrupt = {});

    bool IsStreaming() const { return nextStreamUs.has_value(); }

    const std::vector<ReceivedCommand>& Received() const { return received; }
    std::vector<int> ReceivedCodes() const;
    void ClearReceived() { received.clear(); }

    // --- control API of the motor model (modulemotion.cpp) -------------------
    // The motor advances in ticks of motionTickUs as module time passes. It
    // reads the BIN1/BIN2 and end-switch inputs of LiveValues() on every
    // tick: a button acts when its input goes on; the end-switch input is
    // high while the switch contact is open (so a normally closed switch
    // trips when it goes high, a normally open one when it goes low).
    // Standing still, the motor takes LiveValues().position as its own.
    static constexpr std::int64_t motionTickUs = 1000;
    // An enabled driver standing this long drops to its idle current.
    static constexpr std::int64_t idleAfterUs = 10000000;
    const ModuleMotion& Motion() const { return motion; }
    // Current codes reported while the motor is powered and while idle.
    void SetCurrentCodes(std::uint8_t running, std::uint8_t idle);

    // --- register store (moduleregisters.cpp) ---------------------------------
    // The values in use since the last power-up: command 128 writes them,
    // 129 and 136 answer from them, 130 stores them in Configuration().
    DriverValues& WorkingDriverValues() { return workingDriverValues; }
    OtherSettings& WorkingOtherSettings() { return workingOtherSettings; }
    ModuleReport DriverValuesReport() const;
    ModuleReport OtherSettingsReport() const;

    // --- boot loader and flash (modulebootloader.cpp) ---------------------------
    // Command 2 restarts the module: it leaves the bus at once and is back
    // restartDelayUs of its clock later, in its boot loader (mode byte 0xB0)
    // when the signature is invalid or the restart came from the application
    // (which asks for an update), else in the application, whose version it
    // then reads from the flash. The boot loader erases (3), writes (4) and
    // signs (5) the application sectors 2 to 7 and answers the checksum of a
    // sector (6); the application ignores these commands. The flash is made
    // at construction from the Config's application version and signature.
    static constexpr std::int64_t restartDelayUs = 300000;
    const VirtualFlash& Flash() const { return flash; }
    bool InBootloader() const;

    // Fault hooks, each acting once. The write of this subsector is stored
    // with one byte changed, as if it had been damaged on its way.
    void CorruptSubsector(int sector, int subsector);
    // The next count checksum replies are lost.
    void DropChecksumReplies(int count = 1) { checksumRepliesToDrop += count; }
    // The next checksum reply names another sector; with thenRight the
    // right reply follows it.
    void MisdirectChecksumReply(bool thenRight = false) { misdirectChecksum = thenRight; }
    // The module is pulled off the bus (as by Unplug) right after it has
    // taken count more subsector writes.
    void UnplugAfterWrites(int count) { writesUntilUnplug = count; }

    // --- control API of the module's physics (modulephysics.cpp) -------------
    // Off by default: the live values stay exactly as set. On, each real-time
    // report takes the supply voltage and the board temperature from the
    // physics; the reported current is the one the register store sets
    // (TORQUE with the CTRL gain while active, the idle code while idle), and
    // status and current follow power (under 8 V: no motor power) and
    // overtemperature (above the temperature limit: overheated, at the
    // reduced current).
    ModulePhysics& Physics() { return physics; }
    const ModulePhysics& Physics() const { return physics; }
    // The live values as the next real-time report carries them.
    Live ReportedLive() const;
    // The winding current (A) the driver puts through the motor now.
    double WindingCurrent() const;
    double TemperatureLimit() const;
    std::uint16_t ReducedCurrentCode() const; // bits 0..7 torque, 8..9 gain code

    // --- control API of the bench (modulebench.cpp) ---------------------------
    // Gives the module a flash as it would leave the factory with an
    // application of this version, the signature word and the program it
    // starts in (boot loader or application). Takes effect in the replies
    // at once; plug the module in again for the application to notice.
    void InstallFirmware(VirtualFlash::Version version, std::uint32_t signature,
                         bool startInBootloader);
    // The enable input switched by hand: it wakes the driver or puts it to
    // sleep, as command 161 does.
    void SetEnableInput(bool on);
    // The module holds this target and stands on it, as a move there
    // leaves it (its trajectory generator keeps the target after the move).
    void HoldTarget(std::int32_t target);

    // --- used by the virtual bus ----------------------------------------------
    // A module leaving the bus on its own: restarting (due back at backUs)
    // or pulled out by a fault hook (no backUs). Taken once.
    struct Departure
    {
        std::optional<std::int64_t> backUs;
    };
    std::optional<Departure> TakeDeparture();
    // The start after a restart: picks boot loader or application.
    void Boot();

    // Takes one 65-byte write made at module time nowUs.
    void Receive(const ModuleScrambler::Report& written, std::int64_t nowUs);
    // Produces what is due up to nowUs (the real-time stream).
    void Produce(std::int64_t nowUs);
    // Hands over and forgets everything produced so far, oldest first.
    std::deque<SentReport> TakeOutput();
    // Unplugging cuts the power: the stream stops and nothing produced is
    // kept; identity, stored name, live values and the record stay. The
    // register store falls back to its stored values, and the mode to the
    // stored mode byte, as after any power-up.
    void PowerDown();

    // Report builders, pure functions of the module's state.
    ModuleReport DeviceInfoReport() const;
    ModuleReport NameReport() const;
    ModuleReport RealTimeReport() const;

private:
    // One handler per command group. Later groups get their own files:
    // the register store (128, 129, 130, 134, 136: replies 0x81 and 0x87),
    // the motor model (144, 176 to 180) and the boot loader with its flash
    // (2 to 6); each adds its cases to HandleCommand.
    void HandleCommand(const ReceivedCommand& command);
    void HandleIdentity(const ReceivedCommand& command);  // moduleidentity.cpp
    void HandleStream(const ReceivedCommand& command);    // modulestream.cpp
    void HandleRegisters(const ReceivedCommand& command); // moduleregisters.cpp
    // Power-up: the working values and the mode come from the stored ones.
    void LoadStoredValues(); // moduleregisters.cpp
    // Command 128 taken: the values config.fixedValues names go back to before.
    void KeepFixedValues(const DriverValues& before);      // moduleregisters.cpp
    void HandleBootloader(const ReceivedCommand& command); // modulebootloader.cpp
    void SendChecksum(int sector, std::int64_t timeUs);
    // Brings temperature and voltage up to a report due at nowUs.
    void AdvancePhysics(std::int64_t nowUs); // modulephysics.cpp

    // The motor (modulemotion.cpp).
    void HandleMotion(const ReceivedCommand& command);
    void TakeDriverModeByte(const ReceivedCommand& command); // command 128
    void AdvanceMotion(std::int64_t nowUs);
    void StopMotionAtPowerDown();
    ModuleReport EchoReport(std::uint8_t code) const;
    void RunStepGenerator(std::uint32_t period, bool forward, std::int64_t nowUs);
    void SetDriverEnabled(bool enable, std::int64_t nowUs);
    void TakePwm(const ReceivedCommand& command);
    void TakeTrajectory(const ReceivedCommand& command);
    // Where config.trajectoryAnswered: 177's settings into the other settings.
    void TakeOtherSettings(const ModuleMotion::Trajectory& t);
    MotorModel::Profile TrajectoryProfile() const;
    void StartAutoRun();
    void StartBinMove(std::int32_t steps);
    void StopMotion(std::int64_t nowUs);
    void SetHome();
    void TakeMotorPosition();
    void MarkDriving();
    void MotionEnded(std::int64_t nowUs, bool leaveRunMode);
    bool IsDriverEnabled() const;
    bool EndSwitchTripped() const;
    bool MotionNeedsTicks() const;
    void MotionTick(std::int64_t nowUs);

    // A reply to a command: subject to silence and the reply faults.
    void Reply(ModuleReport report, std::int64_t timeUs);
    // A report the module sends on its own: subject to silence only.
    void Send(const ModuleReport& report, std::int64_t timeUs);

    Config config;
    std::array<std::uint8_t, nameBytes> storedName{};
    bool silent = false;
    int repliesToDrop = 0;
    std::optional<Corruption> corruption;
    std::optional<std::int64_t> nextStreamUs;
    std::vector<ReceivedCommand> received;
    std::deque<SentReport> output;
    ModuleMotion motion;
    DriverValues workingDriverValues;
    OtherSettings workingOtherSettings;

    // Boot loader and flash (modulebootloader.cpp).
    VirtualFlash flash;
    bool updatePending = false; // a restart from the application stays in the boot loader
    std::optional<std::pair<int, int>> corruptSubsector;
    int checksumRepliesToDrop = 0;
    std::optional<bool> misdirectChecksum; // the value: the right reply follows
    std::optional<int> writesUntilUnplug;
    std::optional<Departure> departure;

    ModulePhysics physics; // modulephysics.cpp
};
