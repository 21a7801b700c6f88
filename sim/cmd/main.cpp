// zorvek88-cmd-sim: the command-line tool as it is, on the virtual HID bus
// with one virtual module plugged in (on the real-time clock, with its
// physics), so that the tool can be tried without hardware. A few
// environment variables set up what a test or a demonstration needs; the
// tool itself reads none.

#include "cmdmain.h"

#include "config/drivercodec.h"

#include "sim/firmwarescenario.h"
#include "sim/virtualbus.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <utility>

namespace {
constexpr double startSupplyVolts = 24.0;

int IntFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// ZORVEK88_SIM_FIXED=name,...: values the module does not take from a
// write (mode, address, modbus, idle, reduced, temperature, maxspeed).
unsigned FixedValuesFromEnvironment()
{
    unsigned fixed = 0;
    const QStringList wanted =
        qEnvironmentVariable("ZORVEK88_SIM_FIXED").split(',', Qt::SkipEmptyParts);
    for (const QString& name : wanted) {
        if (const std::optional<unsigned> bit = VirtualModule::FixedValueNamed(name.toStdString()))
            fixed |= *bit;
        else
            std::fprintf(stderr, "ZORVEK88_SIM_FIXED: no value %s\n", qUtf8Printable(name));
    }
    return fixed;
}

VirtualModule& PlugModule(int number)
{
    VirtualModule::Config config;
    config.name = VirtualModule::NumberedName(number + 1);
    if (number == 0) {
        // ZORVEK88_SIM_NAME_HEX=hex: the bytes of the name the module
        // stores (it keeps 32 at most), "53c3bc64" for a UTF-8 "Süd".
        if (qEnvironmentVariableIsSet("ZORVEK88_SIM_NAME_HEX"))
            config.name = QByteArray::fromHex(qgetenv("ZORVEK88_SIM_NAME_HEX")).toStdString();
        // ZORVEK88_SIM_MODE_BYTE=N: the mode byte the module keeps (3
        // DC motor, 5 BINx buttons, 6 auto-run), as command 128 stores it.
        VirtualModule::DriverValues& stored = config.storedDriverValues;
        stored.SetModeByte(
            std::uint8_t(IntFromEnvironment("ZORVEK88_SIM_MODE_BYTE", stored.modeByte)));
        // ZORVEK88_SIM_STEP_MODE=N: the step-mode code of the stored CTRL
        // register, reserved codes (9 to 15) included.
        const int stepMode = IntFromEnvironment("ZORVEK88_SIM_STEP_MODE", -1);
        if (stepMode >= 0)
            stored.SetStepMode(stepMode);
        // ZORVEK88_SIM_MAX_SPEED, _MAX_ACCEL, _MAX_DECEL=N and
        // ZORVEK88_SIM_SWITCH_FLAGS=N (the flags byte of the other-settings
        // reply): the trajectory settings the module keeps.
        VirtualModule::OtherSettings& other = config.storedOtherSettings;
        other.maxSpeed = IntFromEnvironment("ZORVEK88_SIM_MAX_SPEED", other.maxSpeed);
        other.maxAccel = IntFromEnvironment("ZORVEK88_SIM_MAX_ACCEL", other.maxAccel);
        other.maxDecel = IntFromEnvironment("ZORVEK88_SIM_MAX_DECEL", other.maxDecel);
        other.switchFlags =
            std::uint8_t(IntFromEnvironment("ZORVEK88_SIM_SWITCH_FLAGS", other.switchFlags));
        config.fixedValues = FixedValuesFromEnvironment();
        // Command 177 also sets the trajectory settings the other-settings
        // reply answers, as a settings write reads them back;
        // ZORVEK88_SIM_TRAJECTORY_ANSWERED=0: a module whose reply keeps
        // what it started with.
        config.trajectoryAnswered = IntFromEnvironment("ZORVEK88_SIM_TRAJECTORY_ANSWERED", 1) != 0;
    }
    config.live.SetVoltage(startSupplyVolts);
    VirtualModule& module = VirtualBus::Plug(config);
    module.Physics().enabled = true;
    module.Physics().supplyVolts = startSupplyVolts;
    return module;
}

QByteArray ReceivedLine(const VirtualModule::ReceivedCommand& command)
{
    const auto& report = command.report;
    int end = OutputReport::payloadLast;
    while (end > OutputReport::commandCode + 1 && report[end] == 0)
        --end;
    QByteArray bytes;
    for (int i = OutputReport::commandCode; i <= end; ++i)
        bytes.append(char(report[i]));
    return bytes.toHex(' ');
}

// ZORVEK88_SIM_FIRMWARE: current (the default), old, corrupted or bootloader.
bool ApplyFirmware(VirtualModule& module)
{
    const QString wanted = qEnvironmentVariable("ZORVEK88_SIM_FIRMWARE", "current");
    if (wanted == "current")
        return true;
    if (wanted == "old")
        FirmwareScenario::Apply(module, FirmwareScenario::Kind::oldVersion);
    else if (wanted == "corrupted")
        FirmwareScenario::Apply(module, FirmwareScenario::Kind::corruptedSignature);
    else if (wanted == "bootloader")
        FirmwareScenario::Apply(module, FirmwareScenario::Kind::bootloader);
    else
        return false;
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // ZORVEK88_SIM_MODULES: how many modules are plugged in (default 1).
    const int count = IntFromEnvironment("ZORVEK88_SIM_MODULES", 1);
    for (int i = 0; i < count; ++i)
        PlugModule(i);
    const std::vector<VirtualModule*> modules = VirtualBus::Modules();
    if (!modules.empty()) {
        VirtualModule& first = *modules.front();
        if (!ApplyFirmware(first)) {
            std::fprintf(stderr, "ZORVEK88_SIM_FIRMWARE: current, old, corrupted or bootloader\n");
            return 1;
        }
        // ZORVEK88_SIM_TARGET=N: the module holds target N and stands on
        // it, as an earlier --position N --wait leaves it.
        const int target = IntFromEnvironment("ZORVEK88_SIM_TARGET", 0);
        if (target != 0)
            first.HoldTarget(target);
        // ZORVEK88_SIM_ENABLE=1: the enable input is on.
        if (IntFromEnvironment("ZORVEK88_SIM_ENABLE", 0) != 0)
            first.SetEnableInput(true);
        // ZORVEK88_SIM_IN_USE=1: another program holds the module.
        if (IntFromEnvironment("ZORVEK88_SIM_IN_USE", 0) != 0)
            VirtualBus::HoldLock(first, true);
        // ZORVEK88_SIM_SILENT_AFTER_MS=N: the module stops answering and
        // streaming N ms after start (it stays plugged in).
        const int silentAfterMs = IntFromEnvironment("ZORVEK88_SIM_SILENT_AFTER_MS", -1);
        if (silentAfterMs >= 0)
            QTimer::singleShot(silentAfterMs, &application, [&first] { first.SetSilent(true); });
        // ZORVEK88_SIM_BAD_FLASH=1: the first subsector of an update is
        // stored damaged, so the update's checksums do not agree.
        if (IntFromEnvironment("ZORVEK88_SIM_BAD_FLASH", 0) != 0)
            first.CorruptSubsector(ModuleFlash::firstApplicationSector, 0);
        // ZORVEK88_SIM_UNPLUG_AFTER_MS=N: the module is pulled out N ms after start.
        const int unplugAfterMs = IntFromEnvironment("ZORVEK88_SIM_UNPLUG_AFTER_MS", -1);
        if (unplugAfterMs >= 0)
            QTimer::singleShot(unplugAfterMs, &application,
                               [&first] { VirtualBus::Unplug(first); });
    }
    const int exitCode = RunCommandLine();
    // ZORVEK88_SIM_RECEIVED=file: every command the first module took in,
    // one per line as hex bytes from the command code on (trailing zeros
    // cut), for tests that compare what reached the bus.
    const QString receivedFile = qEnvironmentVariable("ZORVEK88_SIM_RECEIVED");
    if (!receivedFile.isEmpty() && !modules.empty()) {
        QFile file(receivedFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "ZORVEK88_SIM_RECEIVED: cannot write %s\n",
                         qUtf8Printable(receivedFile));
            return 1;
        }
        for (const VirtualModule::ReceivedCommand& command : modules.front()->Received())
            file.write(ReceivedLine(command) + '\n');
    }
    return exitCode;
}
