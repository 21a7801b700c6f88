// The device object's side of the driver settings: its record and register
// image converted with DriverCodec, the values write (command 128) and the
// two replies that carry the settings back (0x81, 0x87).

#include "config/controltext.h"
#include "config/drivercodec.h"
#include "config/settingscheck.h"
#include "device/drivervaluesreport.h"
#include "device/zorvekdrv.h"

#include <QTimer>

void ZorvekDRV::DrvSettings2Registers()
{
    registers = DriverCodec::Encode(driverSettings);
}

void ZorvekDRV::Registers2DrvSettings()
{
    DriverCodec::Decode(registers, driverSettings);
}

void ZorvekDRV::Registers2Buffer()
{
    DriverCodec::PutWriteValuesPayload(registers, driverSettings, outputReport);
}

// No reply is awaited: the module's values come back only when asked for
// (GetDriverValues). A record holding a value the predriver leaves undefined
// (a list not set, a reserved code from a reply, a current above the limit)
// is not sent at all: masking it into its field would send some other value
// than the one shown. The caller learns whether the module was sent it.
ZorvekDRV::ValuesWrite ZorvekDRV::WriteDriverValues(const SettingsLimits& limits)
{
    if (busy > 0)
        return ValuesWrite::Busy;
    const QVector<SettingsProblem> problems =
        SettingsCheck::CheckDriverSettings(driverSettings, limits);
    if (!problems.isEmpty()) {
        Log(RefusedValuesLine(problems));
        return ValuesWrite::Refused;
    }
    if (!connected)
        return ValuesWrite::NoModule;
    busy = busyMarker;
    Log("Writing Zorvek driver values...");
    DrvSettings2Registers();
    Registers2Buffer();
    usbRxTimer->stop();
    outputReport[OutputReport::commandCode] = Command::writeDriverValues;
    inputReport[InputReport::replyType] = ReplyType::none;
    replyReceived = false;
    SendHIDReport();
    busy = 0;
    // A failed write has disconnected the module and logged why.
    if (!connected)
        return ValuesWrite::NoModule;
    usbRxTimer->start(rxPeriodMs);
    return ValuesWrite::Written;
}

QString ZorvekDRV::RefusedValuesLine(const QVector<SettingsProblem>& problems)
{
    // A name among the values is shown with its control characters escaped.
    return "Driver values not written: " +
           EscapeControls(SettingsCheck::ProblemsInOneLine(problems)) + ".";
}

QString ZorvekDRV::NotWrittenLine(ValuesWrite outcome)
{
    switch (outcome) {
    case ValuesWrite::Busy:
        return "Driver values not written: the link is busy.";
    case ValuesWrite::NoModule:
        return "Driver values not written: no module connected.";
    case ValuesWrite::Written:
    case ValuesWrite::Refused:
        break;
    }
    return QString();
}

QString ZorvekDRV::ReadValuesLine(const DriverSettingsRecord& asRead, const SettingsLimits& limits)
{
    const QVector<SettingsProblem> problems = SettingsCheck::CheckDriverSettings(asRead, limits);
    if (problems.isEmpty())
        return QString();
    return "Values read from driver outside their valid set: " +
           SettingsCheck::ProblemsInOneLine(problems) + ".";
}

void ZorvekDRV::Buffer2DriverRegisters()
{
    DriverCodec::TakeDriverValuesReply(inputReport, registers, driverSettings);
}

void ZorvekDRV::Buffer2OtherSettings()
{
    DriverCodec::TakeOtherSettingsReply(inputReport, trajectory);
}

QString ZorvekDRV::DrvSettings2List()
{
    return DriverCodec::SettingsList(driverSettings);
}

QString ZorvekDRV::Registers2List()
{
    return DriverCodec::RegisterList(registers, driverSettings.I2CAddress);
}

void ZorvekDRV::List2DrvSettings(const QString& text)
{
    DriverCodec::ParseSettingsList(text, driverSettings);
}
