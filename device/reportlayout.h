#pragma once

#include "config/currentscaling.h"
#include "config/settingslimits.h"

#include <cstdint>

// Every byte position, command code and reply type of the module's HID
// protocol, named once. Output positions count in the 65-byte output buffer
// (byte 0 is the report id, so the module sees byte 1 as its first byte);
// input positions count in the 64 bytes one read delivers. Output payload
// fields go least significant byte first; input fields most significant
// byte first unless a name says "LE".

// The module's clocks, from which step and PWM periods are computed.
namespace ModuleClock {
constexpr std::int64_t stepClockHz = 4800000;
constexpr std::int64_t pwmClockHz = 480000;
} // namespace ModuleClock

namespace OutputReport {
constexpr int size = 65;
constexpr int reportId = 0; // always 0x00: the module uses no report ids
constexpr int reserved = 1; // always 0x00, never written
constexpr int commandCode = 2;
constexpr int payloadFirst = 3; // payload 3..63
constexpr int payloadLast = 63;
constexpr int saltByte = 64; // salt of the scrambling; 0 when the key is 0

// Command 144, step frequency.
constexpr int stepPeriod = 21;    // 21..24, period - 1 (0xFFFFFFFF stops)
constexpr int stepDirection = 25; // 1 forward or stop, 0 reverse
constexpr std::uint32_t stepPeriodStop = 0xFFFFFFFF;

// Command 161, enable/sleep.
constexpr int enableByte = 21; // 1 enable, 0 sleep

// Command 176, PWM.
constexpr int pwmPeriod = 21; // 21..24, period - 1
constexpr int pwmAForward = 25;
constexpr int pwmAReverse = 26;
constexpr int pwmBForward = 27;
constexpr int pwmBReverse = 28;

// Command 180, test buttons.
constexpr int buttonNumber = 3; // 1 BIN1, 2 BIN2

// Command 192, set name: positions 3..63 cleared, then at most 32 UTF-8 bytes.
constexpr int nameFirst = 3;
constexpr int nameMaxBytes = ValueLimits::nameMaxBytes;

// Command 177, trajectory.
constexpr int trajModeFlags = 3;       // bit 0 BINxButtonsMode, bit 1 AutoRunMode
constexpr int trajTargetPosition = 21; // 21..24, signed
constexpr int trajMaxSpeed = 25;       // 25..28
constexpr int trajMaxAccel = 29;       // 29..32
constexpr int trajMaxDecel = 33;       // 33..36
constexpr int trajSwitchFlags = 37;    // bit 0 end switch, bit 1 NC type, bit 2 invert
constexpr int trajBIN1Steps = 41;      // 41..44; 38..40 are left alone
constexpr int trajBIN2Steps = 45;      // 45..48
constexpr int trajRequestedSpeed = 49; // 49..52, signed
constexpr std::uint8_t trajModeBINxButtons = 0x01;
constexpr std::uint8_t trajModeAutoRun = 0x02;
constexpr std::uint8_t trajSwitchEnable = 0x01;
constexpr std::uint8_t trajSwitchNCType = 0x02;
constexpr std::uint8_t trajSwitchInvertDirection = 0x04;

// Command 128, driver values. Register i goes to driverRegisters + 2 * i,
// low byte first; STATUS (register 7) is sent as 0, 0.
constexpr int driverRegisters = 21; // 21..36
constexpr int driverModeByte = 38;
constexpr int driverTemperatureLimit = 39;
constexpr int driverIdleCurrentCode = 40;    // 40..41
constexpr int driverReducedCurrentCode = 42; // 42..43
constexpr int driverI2CAddress = 44;
constexpr int driverModbusConfig = 45; // ModbusConfig & modbusConfigMask
constexpr std::uint8_t modbusConfigMask = 0x07;

// Boot-loader commands 3 to 6.
constexpr int blSector = 3;    // commands 3, 4 and 6
constexpr int blSubsector = 4; // command 4, 0..127
constexpr int blData = 5;      // command 4, 5..36
constexpr int blDataBytes = 32;
constexpr int blSignature = 8; // command 5, 8..11: the signature word, high byte first
} // namespace OutputReport

// Command codes (byte 2 of the output report).
namespace Command {
constexpr std::uint8_t getDeviceInfo = 1;
constexpr std::uint8_t restartDevice = 2;
constexpr std::uint8_t eraseSector = 3;
constexpr std::uint8_t writeSubsector = 4;
constexpr std::uint8_t writeSignature = 5;
constexpr std::uint8_t readSectorChecksum = 6;
constexpr std::uint8_t writeDriverValues = 128;
constexpr std::uint8_t getDriverRegisters = 129; // answered with reply type 0x81
constexpr std::uint8_t saveDriverValues = 130;
constexpr std::uint8_t resetFaults = 134;
constexpr std::uint8_t getOtherSettings = 136; // answered with reply type 0x87
constexpr std::uint8_t setStepFrequency = 144;
constexpr std::uint8_t enableRTStream = 160;
constexpr std::uint8_t enableDriver = 161;
constexpr std::uint8_t writePWM = 176;
constexpr std::uint8_t writeTrajectory = 177;
constexpr std::uint8_t stopTrajectory = 178;
constexpr std::uint8_t setHome = 179;
constexpr std::uint8_t testButtons = 180;
constexpr std::uint8_t setDriverName = 192;
constexpr std::uint8_t getDriverName = 193;
} // namespace Command

// Reply types (byte 15 of the input report).
namespace ReplyType {
constexpr std::uint8_t deviceInfo = 0x01;
// A reply type of 0 is a device-info reply too, unless byte 1 holds 0xC0.
constexpr std::uint8_t deviceInfoAlternative = 0x00;
constexpr int notDeviceInfoMarkerPosition = 1;
constexpr std::uint8_t notDeviceInfoMarker = 0xC0;
constexpr std::uint8_t registerImage = 0x81;
constexpr std::uint8_t otherSettings = 0x87;
constexpr std::uint8_t rtData = 0xA0;
constexpr std::uint8_t driverName = 0xC0;
// Echoes of commands 144, 176 and 177: taken in silently.
constexpr std::uint8_t stepFrequencyEcho = 0x90;
constexpr std::uint8_t pwmEcho = 0xB0;
constexpr std::uint8_t trajectoryEcho = 0xB1;
// Written into the buffer before each send so that stale data is never a reply.
constexpr std::uint8_t none = 0xFF;
} // namespace ReplyType

namespace InputReport {
constexpr int size = 64;
constexpr int readRoom = 65; // hid_read is given room for a report id
constexpr int replyType = 15;

// Real-time report (0xA0).
constexpr int rtInputPins = 6;
constexpr int rtSupplyVoltage = 8;    // 8..9
constexpr int rtCurrentPosition = 20; // 20..23, signed
constexpr int rtCurrentSpeed = 24;    // 24..27, signed
constexpr int rtTemperature = 44;     // 44..45
constexpr int rtDriverStatus = 46;
constexpr int rtDriverMode = 47;
constexpr int rtGainCode = 48; // bits 0..1
constexpr int rtCurrentCode = 49;
constexpr int rtFaultFlags = 54; // bits 0..5
constexpr int rtTickRateLE = 56; // 56..57, low byte first
constexpr std::uint8_t rtGainCodeMask = 0x03;
constexpr std::uint8_t rtFaultFlagsMask = 0x3F;

// Input pin bits (rtInputPins).
constexpr std::uint8_t pinBootloaderOverride = 0x01;
constexpr std::uint8_t pinEnable = 0x02;
constexpr std::uint8_t pinStep = 0x04;
constexpr std::uint8_t pinDir = 0x08;
constexpr std::uint8_t pinBIN1 = 0x10;
constexpr std::uint8_t pinBIN2 = 0x20;
constexpr std::uint8_t pinEndSwitch = 0x40;

// Fault bits (rtFaultFlags).
constexpr std::uint8_t faultOvertemperature = 0x01;
constexpr std::uint8_t faultOvercurrentA = 0x02;
constexpr std::uint8_t faultOvercurrentB = 0x04;
constexpr std::uint8_t faultPredriverA = 0x08;
constexpr std::uint8_t faultPredriverB = 0x10;
constexpr std::uint8_t faultUndervoltage = 0x20;

// Device-info reply (0x01).
constexpr int infoBootloaderVersionHigh = 1;
constexpr int infoBootloaderVersionLow = 2;
constexpr int infoAppVersionHigh = 3;
constexpr int infoAppVersionLow = 4;
constexpr int infoModeByte = 5;
constexpr int infoByte6 = 6;
constexpr int infoSupplyVoltage = 8; // 8..9
constexpr int infoSignature = 20;    // 20..23
constexpr int infoSerial = 24;       // 24..39
constexpr int infoSerialBytes = 16;
constexpr int infoTemperature = 44; // 44..45

// Driver-name reply (0xC0).
constexpr int nameFirst = 16; // 16..47
constexpr int nameBytes = 32;
constexpr std::uint8_t nameLowestPrintable = 0x20;

// Register-image reply (0x81). Register i at replyRegisters + 2 * i, low byte first.
constexpr int replyRegisters = 40; // 40..55
constexpr int replyTemperatureLimit = 56;
constexpr int replyIdleCurrentCode = 57;    // 57..58, LE
constexpr int replyReducedCurrentCode = 59; // 59..60, LE
constexpr int replyI2CAddress = 61;
constexpr int replyModeByte = 62;
constexpr int replyModbusConfig = 63;

// Other-settings reply (0x87), fields low byte first.
constexpr int otherMaxSpeed = 24;
constexpr int otherMaxAccel = 28;
constexpr int otherMaxDecel = 32;
constexpr int otherSwitchFlags = 36;
constexpr int otherBIN1Steps = 40;
constexpr int otherBIN2Steps = 44;
constexpr std::uint8_t otherSwitchEnable = 0x01;
constexpr std::uint8_t otherSwitchNCType = 0x02;
constexpr std::uint8_t otherSwitchInvertDirection = 0x10;

// Sector-checksum reply (command 6): checksum at 1..4 high byte first, sector repeated at 16.
constexpr int blChecksum = 1;
constexpr int blChecksumSector = 16;
constexpr std::uint8_t blNoSector = 0xFF;
} // namespace InputReport

// Driver mode byte: real-time report byte 47, command 128 byte 38, reply 0x81 byte 62.
namespace DriverMode {
constexpr int defaultStepDir = 1;
constexpr int stepDir = 2;
constexpr int dcMotor = 3;
constexpr int trajectory = 4;
constexpr int binxUpDown = 5;
constexpr int autoRun = 6;
} // namespace DriverMode

// Device-info values the link and the firmware check act on.
namespace ModuleIdentity {
constexpr std::uint8_t bootloaderModeByte = 0xB0;
constexpr std::uint32_t validSignature = 0xBABE3DC2;
// The application firmware version carried by this program (0x0121).
constexpr std::uint8_t firmwareVersionMajor = 0x01;
constexpr std::uint8_t firmwareVersionMinor = 0x21;
} // namespace ModuleIdentity

// Scaling of the live values and of the current codes.
namespace ModuleScaling {
// Supply voltage: raw / 1024 * 3.3 V reference, through a 49.2 : 2.2 divider.
constexpr double adcCounts = 1024.0;
constexpr double adcReferenceVolts = 3.3;
constexpr double dividerRatio = 49.2 / 2.2;
constexpr double dividerTop = 49.2; // the application multiplies and divides in this order
constexpr double dividerBottom = 2.2;
constexpr double powerOkVolts = 8.0;
constexpr double temperaturePerCount = 0.125;
constexpr int tickRatePerCount = 20;
// Winding current: the predriver's current code (config/currentscaling.h).
using namespace CurrentScaling;
} // namespace ModuleScaling

// Flash layout the boot loader works on.
namespace ModuleFlash {
constexpr int imageBytes = 32768;
constexpr int sectorBytes = 4096;
constexpr int subsectorsPerSector = 128;
constexpr int firstApplicationSector = 2; // sectors 0 and 1 hold the boot loader
constexpr int lastSector = 7;
} // namespace ModuleFlash
