// The receive tick and the decoding of what the module sends: real-time
// reports, the device-info reply and the name reply.

#include "device/incomingreports.h"

#include "config/controltext.h"
#include "device/bytepacking.h"
#include "device/heldmodules.h"
#include "device/zorvekdrv.h"

#include <QStringList>
#include <QTimer>

#include <algorithm>

using namespace BytePacking;

namespace {
// One tick takes in every report that is waiting, up to a full kernel ring
// and one more, so a tick that ran late (an exchange, a slow replot) is made
// up at once instead of leaving the display behind for good.
constexpr int maxReportsPerTick = 64;

double SupplyVolts(quint32 raw)
{
    using namespace ModuleScaling;
    return raw / adcCounts * adcReferenceVolts * dividerTop / dividerBottom;
}

// Mean of the middle three of the five values.
double MiddleMean(const double (&history)[RTDataRecord::historyLength])
{
    const auto [smallest, largest] = std::minmax_element(std::begin(history), std::end(history));
    double sum = 0.0;
    for (double value : history)
        sum += value;
    return (sum - *smallest - *largest) / 3.0;
}
} // namespace

void ZorvekDRV::USBRXTimerHandler()
{
    try {
        if (!connected) {
            usbRxTimer->stop();
            Log("Device disconection detected within RX handler. RX timer stopped.");
            return;
        }
        // A handler of an announced report may start an exchange that stops
        // the timer, or the update that leaves it stopped: then this tick
        // takes in nothing more.
        const bool runByTimer = usbRxTimer->isActive();
        for (int taken = 0; taken < maxReportsPerTick; ++taken) {
            if (!ReceiveOneReport())
                break;
            if (!connected || (runByTimer && !usbRxTimer->isActive()))
                break;
        }
    } catch (...) {
        usbRxTimer->stop();
        const QString text = "Unexpected error occured while pull-reading from a device. Please "
                             "try reconnecting device.";
        ReportException("Error reading Zorvek device", text, text);
        busy = 0;
    }
}

bool ZorvekDRV::ReceiveOneReport()
{
    const ModuleLink::ReadResult read = link.ReadOne(inputReport);
    if (read == ModuleLink::ReadResult::Failed) {
        Log("HID read count < 0. Disconnecting device.");
        DisconnectDevice();
        return false;
    }
    const bool gotReport = read == ModuleLink::ReadResult::Received;
    if (gotReport) {
        const unsigned char type = inputReport[InputReport::replyType];
        if (type != ReplyType::stepFrequencyEcho && type != ReplyType::rtData &&
            type != ReplyType::pwmEcho && type != ReplyType::trajectoryEcho)
            Log("Device HID read OK (64 bytes).");
        switch (type) {
        case ReplyType::registerImage: {
            Buffer2DriverRegisters();
            Registers2DrvSettings();
            // Taken before the window shows the values: a list shows a
            // reserved code as not set, and reads it back as such.
            const DriverSettingsRecord asRead = driverSettings;
            emit newDriverValuesAvailable();
            Log("Values read from driver.");
            emit driverValuesRead(asRead);
            break;
        }
        case ReplyType::otherSettings:
            Buffer2OtherSettings();
            emit newDriverValuesAvailable();
            break;
        case ReplyType::rtData:
            Buffer2RTData(inputReport);
            emit newRTDataAvailable();
            break;
        case ReplyType::driverName:
            Buffer2DriverName(inputReport);
            emit newDriverValuesAvailable();
            break;
        default:
            break;
        }
    }
    busy = 0;
    return gotReport;
}

void ZorvekDRV::Buffer2RTData(const unsigned char* report)
{
    using namespace InputReport;

    rtData.Voltage = SupplyVolts(BE16(report, rtSupplyVoltage));
    rtData.Temperature =
        (BE16(report, rtTemperature) * ModuleScaling::temperaturePerCount + rtData.Temperature) *
        0.5;
    rtData.PowerOK = rtData.Voltage >= ModuleScaling::powerOkVolts;
    VM_T_Filter();

    rtData.FaultFlags = report[rtFaultFlags] & rtFaultFlagsMask;
    rtData.TickRate = qint32(LE16(report, rtTickRateLE)) * ModuleScaling::tickRatePerCount;
    rtData.DriverStatus = report[rtDriverStatus];
    rtData.DriverMode = report[rtDriverMode];
    if (rtData.DriverMode == DriverMode::autoRun)
        driverSettings.AutoRunMode = true;

    const unsigned char pins = report[rtInputPins];
    rtData.InputPins = pins;
    rtData.InpBootloaderOverride = pins & pinBootloaderOverride;
    rtData.InpSleep = pins & pinEnable;
    rtData.InpStep = pins & pinStep;
    rtData.InpDir = pins & pinDir;
    rtData.InpBIN1 = pins & pinBIN1;
    rtData.InpBIN2 = pins & pinBIN2;
    rtData.InpEndSwitch = pins & pinEndSwitch;
    rtData.DriverEnabled = pins & pinEnable;

    rtData.GainCode = report[rtGainCode] & rtGainCodeMask;
    rtData.CurrentCode = report[rtCurrentCode];
    if (rtData.PowerOK && rtData.DriverEnabled && rtData.FaultFlags == 0)
        rtData.MotorCurrent =
            rtData.CurrentCode * ModuleScaling::currentReferenceVolts /
            (ModuleScaling::senseFactor * ModuleScaling::gainTable[rtData.GainCode]);
    else
        rtData.MotorCurrent = 0.0;

    rtData.CurrentPosition = qint32(BE32(report, rtCurrentPosition));
    rtData.CurrentSpeed = qint32(BE32(report, rtCurrentSpeed));
}

void ZorvekDRV::VM_T_Filter()
{
    constexpr int last = RTDataRecord::historyLength - 1;
    for (int i = last; i > 0; --i) {
        rtData.VoltageHistory[i] = rtData.VoltageHistory[i - 1];
        rtData.TemperatureHistory[i] = rtData.TemperatureHistory[i - 1];
    }
    rtData.VoltageHistory[0] = rtData.Voltage;
    rtData.TemperatureHistory[0] = rtData.Temperature;
    rtData.FilteredVoltage = MiddleMean(rtData.VoltageHistory);
    rtData.FilteredTemperature = MiddleMean(rtData.TemperatureHistory);
}

void DecodeDeviceInfo(const unsigned char* report, DeviceInfoRecord& info)
{
    using namespace InputReport;
    info.BootloaderVersionHigh = report[infoBootloaderVersionHigh];
    info.BootloaderVersionLow = report[infoBootloaderVersionLow];
    info.AppVersionHigh = report[infoAppVersionHigh];
    info.AppVersionLow = report[infoAppVersionLow];
    info.ModeByte = report[infoModeByte];
    info.Byte6 = report[infoByte6];
    info.BootloaderMode = info.ModeByte == ModuleIdentity::bootloaderModeByte;

    info.Signature = BE32(report, infoSignature);
    info.SignatureValid = info.Signature == ModuleIdentity::validSignature;

    info.Voltage = SupplyVolts(BE16(report, infoSupplyVoltage));
    info.Temperature = BE16(report, infoTemperature) * ModuleScaling::temperaturePerCount;

    // The serial text shows the last group of four bytes first.
    for (int i = 0; i < infoSerialBytes; ++i)
        info.Serial[i] = report[infoSerial + i];
    QStringList groups;
    for (int group = 3; group >= 0; --group) {
        const int first = infoSerial + 4 * group;
        groups.append(QString::asprintf("0x%02X%02X%02X%02X", report[first], report[first + 1],
                                        report[first + 2], report[first + 3]));
    }
    info.SerialText = groups.join('-');

    info.FirmwareCurrent = info.AppVersionLow == ModuleIdentity::firmwareVersionMinor &&
                           info.AppVersionHigh == ModuleIdentity::firmwareVersionMajor;
}

quint32 ScramblingKeyOf(const DeviceInfoRecord& info)
{
    quint32 key = 0;
    for (int group = 0; group < 4; ++group)
        key ^= BE32(info.Serial, 4 * group);
    return key;
}

bool IsDeviceInfoReply(const unsigned char* report)
{
    const unsigned char type = report[InputReport::replyType];
    return type == ReplyType::deviceInfo ||
           (type == ReplyType::deviceInfoAlternative &&
            report[ReplyType::notDeviceInfoMarkerPosition] != ReplyType::notDeviceInfoMarker);
}

void ZorvekDRV::Buffer2DeviceInfo(const unsigned char* report)
{
    DecodeDeviceInfo(report, deviceInfo);
    rtData.Temperature = deviceInfo.Temperature;
    scramblingKey = ScramblingKeyOf(deviceInfo);
    // A listing in this process shows the module held here by this identity.
    if (link.IsOpen())
        HeldModules::SetInfo(link.Path(), deviceInfo);
}

QString DecodeDriverName(const unsigned char* bytes, int count)
{
    QString name;
    // Bytes below 0x20 are skipped, not taken as the end of the name.
    for (int i = 0; i < count; ++i) {
        if (bytes[i] >= InputReport::nameLowestPrintable)
            name.append(QChar(bytes[i]));
    }
    return name;
}

void ZorvekDRV::Buffer2DriverName(const unsigned char* report)
{
    using namespace InputReport;
    const QString name = DecodeDriverName(report + nameFirst, nameBytes);
    heldNameBytes = QByteArray(reinterpret_cast<const char*>(report + nameFirst), nameBytes);
    Log("Device name: " + EscapeControls(name));
    driverSettings.DriverName = name;
}
