/*
 * Prints the command line's results and diagnostics, and formats the module listing and the status
 * text. The program name and the last error text are function-local statics, so SetProgramName
 * must come before the first PrintError for that error to show the name. LastError returns
 * whatever PrintError stored last. PrintError and PrintNote escape their text, while PrintLine
 * writes its line as given and flushes, so a script reading a pipe gets each result line straight
 * away.
 */
#include "cmdoutput.h"

#include "config/controltext.h"
#include "control/openfailurehint.h"
#include "device/driverstatustexts.h"
#include "device/faulttexts.h"
#include "device/moduleprobe.h"
#include "device/zorvekdrv.h"

#include <QTextStream>

#include <cstdio>

namespace {
QString Version(quint8 high, quint8 low)
{
    // Two version bytes become one four-digit hex word, high byte first: high 0x01 and low 0x2A
    // give "0x012A".
    return QString::asprintf("0x%02X%02X", high, low);
}

QString& ProgramName()
{
    static QString name = "zorvek88-cmd";
    return name;
}

QString& LastErrorText()
{
    static QString text;
    return text;
}
} // namespace

void PrintLine(const QString& line)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(line));
    std::fflush(stdout);
}

void SetProgramName(const QString& name)
{
    ProgramName() = name;
}

void PrintError(const QString& text)
{
    // The text is stored before escaping, so LastError gives it as it was passed in; only the copy
    // written to stderr is escaped.
    LastErrorText() = text;
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(EscapeControls(ProgramName())),
                 qUtf8Printable(EscapeControls(text)));
}

QString LastError()
{
    return LastErrorText();
}

void PrintNote(const QString& text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(EscapeControls(text)));
}

QString ListingLine(const ModuleListing& module)
{
    QString state;
    switch (module.state) {
    case ModuleListing::State::Answered:
    case ModuleListing::State::Connected:
        // A module that answered or is connected shows its firmware version and whether it is
        // running its boot loader or its application.
        state = QString("firmware %1  %2")
                    .arg(Version(module.info.AppVersionHigh, module.info.AppVersionLow),
                         module.info.BootloaderMode ? "boot loader" : "application");
        break;
    case ModuleListing::State::Silent:
        state = "no answer";
        break;
    case ModuleListing::State::InUse:
        state = "in use by another program";
        break;
    case ModuleListing::State::Unopenable:
        state = "cannot be opened" + OpenFailureHint(module.path);
        break;
    }
    // The fields are separated by two spaces, in the order serial, product, state.
    return QString("%1  %2  %3").arg(module.serial, module.product, state);
}

QString StatusText(const ZorvekDRV& d)
{
    const RTDataRecord& rt = d.RTData();
    const DeviceInfoRecord& info = d.DeviceInfo();
    QString text;
    QTextStream out(&text);
    // Each input level is shown as 1 or 0.
    const auto onOff = [](bool on) { return on ? "1" : "0"; };
    out << "Module:          " << EscapeControls(d.ProductString())
        << "  Serial: " << EscapeControls(d.SerialString()) << "\n"
        << "Name:            " << EscapeControls(d.DriverSettings().DriverName) << "\n"
        << "Firmware:        " << Version(info.AppVersionHigh, info.AppVersionLow)
        << (info.BootloaderMode ? " (boot loader)" : "")
        << (info.FirmwareCurrent ? "" : " - update available") << "\n"
        << "Supply voltage:  " << QString::asprintf("%0.1f V", rt.FilteredVoltage) << "\n"
        << "Temperature:     " << QString::asprintf("%0.1f °C", rt.FilteredTemperature) << "\n"
        << "Motor current:   " << QString::asprintf("%0.3f A", rt.MotorCurrent) << "\n"
        << "Driver status:   " << DriverStatusText(rt.DriverStatus) << "\n"
        << "Faults:          ";
    const QStringList faults = FaultTexts(rt.FaultFlags);
    // Each fault after the first goes on its own line, indented 17 columns so that it lines up
    // under the first fault's value.
    out << (faults.isEmpty() ? QString("none") : faults.join("\n                 ")) << "\n"
        << "Inputs:          enable " << onOff(rt.InpSleep) << "  step " << onOff(rt.InpStep)
        << "  dir " << onOff(rt.InpDir) << "  BIN1 " << onOff(rt.InpBIN1) << "  BIN2 "
        << onOff(rt.InpBIN2) << "  end switch " << onOff(rt.InpEndSwitch)
        << "  boot loader override " << onOff(rt.InpBootloaderOverride) << "\n"
        << "Mode:            " << DriverModeText(rt.DriverMode) << "\n"
        << "Position:        " << rt.CurrentPosition << " steps\n"
        << "Speed:           " << rt.CurrentSpeed << " steps/s\n"
        << "Tick rate:       " << rt.TickRate << " /s";
    return text;
}
