/*
 * Packs the driver settings into the command 128 output report and unpacks the 0x81 and 0x87
 * replies, reading and writing raw report bytes at the fixed offsets of reportlayout. Multi-byte
 * fields are little-endian. The payload is built from a register image plus the settings record.
 * The 0x81 reply fills the image and part of the record, and the 0x87 reply fills the trajectory
 * data.
 */
#include "device/drivervaluesreport.h"

#include "config/drivercodec.h"
#include "device/bytepacking.h"
#include "device/reportlayout.h"

namespace DriverCodec {

using BytePacking::LE16;
using BytePacking::PutLE16;

namespace {
// The 32-bit fields of the 0x87 reply are taken as signed values by this cast.
qint32 LE32(const unsigned char* report, int position)
{
    return qint32(BytePacking::LE32(report, position));
}
} // namespace

quint8 ModeByte(const DriverSettingsRecord& s)
{
    // Each later test overrides the earlier one, so a record with both PWMMode and AutoRunMode set
    // gives the autoRun byte.
    int mode = DriverMode::defaultStepDir;
    if (s.PWMMode)
        mode = DriverMode::dcMotor;
    if (s.BINxButtonsMode)
        mode = DriverMode::binxUpDown;
    if (s.AutoRunMode)
        mode = DriverMode::autoRun;
    return quint8(mode);
}

void PutWriteValuesPayload(const RegisterImage& image, const DriverSettingsRecord& s,
                           unsigned char* report)
{
    using namespace OutputReport;
    report[commandCode] = Command::writeDriverValues;
    // STATUS is read-only in the predriver: it goes out as 0, 0.
    for (int i = 0; i < RegisterImage::count; ++i)
        PutLE16(report, driverRegisters + 2 * i, i == Reg::STATUS ? 0 : image.Register[i]);
    report[driverModeByte] = ModeByte(s);
    report[driverTemperatureLimit] = static_cast<unsigned char>(image.TemperatureLimitByte);
    PutLE16(report, driverIdleCurrentCode, image.IdleCurrentCode);
    PutLE16(report, driverReducedCurrentCode, image.ReducedCurrentCode);
    report[driverI2CAddress] = static_cast<unsigned char>(s.I2CAddress);
    report[driverModbusConfig] = static_cast<unsigned char>(s.ModbusConfig & modbusConfigMask);
}

void TakeDriverValuesReply(const unsigned char* report, RegisterImage& image,
                           DriverSettingsRecord& s)
{
    using namespace InputReport;
    for (int i = 0; i < RegisterImage::count; ++i)
        image.Register[i] = LE16(report, replyRegisters + 2 * i);
    image.TemperatureLimitByte = report[replyTemperatureLimit];
    image.IdleCurrentCode = LE16(report, replyIdleCurrentCode);
    image.ReducedCurrentCode = LE16(report, replyReducedCurrentCode);
    s.I2CAddress = report[replyI2CAddress];
    // The mode byte sets only the two stand-alone flags and leaves PWMMode as it was, so a dcMotor
    // byte clears both flags and changes nothing else.
    const int mode = report[replyModeByte];
    s.BINxButtonsMode = mode == DriverMode::binxUpDown;
    s.AutoRunMode = mode == DriverMode::autoRun;
    s.ModbusConfig = report[replyModbusConfig];
}

void TakeOtherSettingsReply(const unsigned char* report, TrajectoryData& t)
{
    using namespace InputReport;
    t.MaxSpeed = LE32(report, otherMaxSpeed);
    t.MaxAccel = LE32(report, otherMaxAccel);
    t.MaxDecel = LE32(report, otherMaxDecel);
    // All three switch settings share this one byte, and each is tested against its own bit mask.
    const unsigned char flags = report[otherSwitchFlags];
    t.EnableEndSwitch = flags & otherSwitchEnable;
    t.NCTypeSwitch = flags & otherSwitchNCType;
    t.AutoRunInvertDirection = flags & otherSwitchInvertDirection;
    t.BIN1Steps = LE32(report, otherBIN1Steps);
    t.BIN2Steps = LE32(report, otherBIN2Steps);
}

} // namespace DriverCodec
