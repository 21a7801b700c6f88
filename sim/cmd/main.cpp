// zorvek88-cmd-sim: the command-line tool as it is, on the virtual HID bus
// with one virtual module plugged in (on the real-time clock, with its
// physics), so that the tool can be tried without hardware. A few
// environment variables set up what a test or a demonstration needs; the
// tool itself reads none.

#include "cmdmain.h"

#include "sim/firmwarescenario.h"
#include "sim/virtualbus.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {
constexpr double startSupplyVolts = 24.0;

int IntFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

VirtualModule& PlugModule(int number)
{
    VirtualModule::Config config;
    config.name = number == 0 ? "Virtual bench module" : "Second virtual module";
    config.live.SetVoltage(startSupplyVolts);
    VirtualModule& module = VirtualBus::Plug(config);
    module.Physics().enabled = true;
    module.Physics().supplyVolts = startSupplyVolts;
    return module;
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
    return RunCommandLine();
}
