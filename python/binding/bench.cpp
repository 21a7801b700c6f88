// The virtual bench for scripts: plug modules into the virtual bus and act
// on them as the simulator's bench window does (plug, supply voltage,
// inputs, faults), and see what reached them. Built into zorvek88._virtual
// only; the handles name modules the bus owns.
#ifdef ZORVEK88_VIRTUAL_BUS

#include "api.h"
#include "bindingerror.h"
#include "pyconversion.h"
#include "qtapplication.h"

#include "config/drivercodec.h"
#include "device/faulttexts.h"
#include "sim/firmwarescenario.h"
#include "sim/virtualbus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace {
// The bus's lock, held by every call here: each open module's own thread
// reads and writes the bus meanwhile.
using BusLock = std::lock_guard<std::recursive_mutex>;

// The inputs by the names of status()["inputs"].
const std::pair<const char*, std::uint8_t> inputPins[] = {
    {"enable", InputReport::pinEnable},
    {"step", InputReport::pinStep},
    {"dir", InputReport::pinDir},
    {"bin1", InputReport::pinBIN1},
    {"bin2", InputReport::pinBIN2},
    {"end_switch", InputReport::pinEndSwitch},
    {"bootloader_override", InputReport::pinBootloaderOverride},
};

// A module of the bus, checked on every use: Reset() frees them all.
class BenchModule
{
public:
    // Keeps only the raw pointer and checks nothing here. A handle can outlive its module, so
    // every member reaches the module through Get() and never through this field.
    explicit BenchModule(VirtualModule* module) : module(module) {}

    // Looks the pointer up among VirtualBus::Modules() under the bus lock. After reset() has
    // removed the module, any use of an old handle raises UsageError instead of dereferencing the
    // pointer. The lock is recursive, so callers that already hold it can call this freely.
    VirtualModule& Get() const
    {
        const BusLock guard(VirtualBus::BusMutex());
        const auto all = VirtualBus::Modules();
        if (std::find(all.begin(), all.end(), module) == all.end())
            throw BindingError(BindingError::Kind::Usage, "the virtual module was removed");
        return *module;
    }

    // Now, or after this many seconds, from a thread of its own: a script
    // acts on the module during one of its own blocking calls that way.
    void Unplug(std::optional<double> after)
    {
        // The lock spans both Get() and the unplug, so the module cannot be removed between the
        // check and the unplug.
        const BusLock guard(VirtualBus::BusMutex());
        VirtualModule& m = Get();
        if (!after) {
            VirtualBus::Unplug(m);
            return;
        }
        // The thread captures the raw pointer, not this handle, because the handle may be gone by
        // the time the delay ends.
        VirtualModule* target = &m;
        // Seconds become whole microseconds, rounded to the nearest: an after of 0.25 gives 250000
        // µs, and 1.0000004 gives 1000000 µs.
        const auto delay = std::chrono::microseconds(std::llround(*after * 1e6));
        // The thread is detached, so unplug() returns at once and the script can start the
        // blocking call the unplug is meant to interrupt. After sleeping, the thread checks again
        // that the bus still lists the module, since reset() may have removed it meanwhile.
        std::thread([target, delay] {
            std::this_thread::sleep_for(delay);
            const BusLock guard(VirtualBus::BusMutex());
            const auto all = VirtualBus::Modules();
            if (std::find(all.begin(), all.end(), target) != all.end())
                VirtualBus::Unplug(*target);
        }).detach();
    }

    void SetInput(const std::string& name, bool on)
    {
        const BusLock guard(VirtualBus::BusMutex());
        // Matches the name linearly against inputPins. A name that is not in the table leaves the
        // loop and raises UsageError, and nothing is written.
        for (const auto& [input, pin] : inputPins) {
            if (name != input)
                continue;
            // The enable input wakes the driver or puts it to sleep, as on the bench.
            if (pin == InputReport::pinEnable)
                Get().SetEnableInput(on);
            else
                Get().LiveValues().SetInput(pin, on);
            return;
        }
        throw BindingError(BindingError::Kind::Usage, QString("no input %1").arg(name.c_str()));
    }

    py::dict Inputs() const
    {
        const BusLock guard(VirtualBus::BusMutex());
        // The keys follow the order of inputPins, and each value is read from the live values
        // under the same lock, so the dict shows one moment.
        py::dict inputs;
        for (const auto& [input, pin] : inputPins)
            inputs[input] = Get().LiveValues().Input(pin);
        return inputs;
    }

    void SetFault(const std::string& key, bool on)
    {
        const BusLock guard(VirtualBus::BusMutex());
        // Faults are matched by their key in faultDescriptions. An unknown key falls through to
        // UsageError.
        for (const FaultDescription& fault : faultDescriptions) {
            if (key != fault.key)
                continue;
            std::uint8_t& flags = Get().LiveValues().faultFlags;
            // Sets or clears only this fault's bit and leaves the others alone. With flags 0b0001
            // and fault.bit 0b0100, on gives 0b0101 and off gives 0b0001 again. Clearing a bit
            // that is already clear changes nothing.
            flags = on ? (flags | fault.bit) : (flags & ~fault.bit);
            return;
        }
        throw BindingError(BindingError::Kind::Usage, QString("no fault %1").arg(key.c_str()));
    }

    py::dict Faults() const
    {
        const BusLock guard(VirtualBus::BusMutex());
        py::dict faults;
        // Each fault key maps to whether its bit is set in the flags byte, so the dict has one
        // entry per entry of faultDescriptions.
        for (const FaultDescription& fault : faultDescriptions)
            faults[fault.key] = (Get().LiveValues().faultFlags & fault.bit) != 0;
        return faults;
    }

    void SetSupplyVoltage(double volts)
    {
        const BusLock guard(VirtualBus::BusMutex());
        VirtualModule& m = Get();
        // Writes both the physics model's supply and the live voltage value, so the new voltage
        // shows in the module's reports without waiting for the physics model to apply it.
        m.Physics().supplyVolts = volts;
        m.LiveValues().SetVoltage(volts);
    }

    // The last command with this code as the module took it: the 65 bytes,
    // descrambled, report id first.
    py::object LastCommand(int code) const
    {
        const BusLock guard(VirtualBus::BusMutex());
        const auto& received = Get().Received();
        // Walks the received commands from newest to oldest, so the first match is the latest one.
        // A code the module never took returns None.
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->code == code)
                return py::bytes(reinterpret_cast<const char*>(it->report.data()),
                                 it->report.size());
        }
        return py::none();
    }

    // The firmware scenarios of the bench and of zorvek88-cmd-sim's
    // ZORVEK88_SIM_FIRMWARE; the module is plugged in again with it.
    void SetFirmware(const std::string& kind)
    {
        const BusLock guard(VirtualBus::BusMutex());
        // The script names for the firmware scenarios. An unknown name raises a UsageError that
        // lists the four accepted names.
        static const std::pair<const char*, FirmwareScenario::Kind> kinds[] = {
            {"current", FirmwareScenario::Kind::current},
            {"old", FirmwareScenario::Kind::oldVersion},
            {"corrupted", FirmwareScenario::Kind::corruptedSignature},
            {"bootloader", FirmwareScenario::Kind::bootloader},
        };
        for (const auto& [name, scenario] : kinds) {
            if (kind == name) {
                FirmwareScenario::Apply(Get(), scenario);
                return;
            }
        }
        throw BindingError(
            BindingError::Kind::Usage,
            QString("no firmware %1 (current, old, corrupted, bootloader)").arg(kind.c_str()));
    }

    // What the module keeps in its flash, taken up at once as after a
    // power-up (the module is plugged in again), as zorvek88-cmd-sim's
    // ZORVEK88_SIM_MODE_BYTE, _STEP_MODE, _MAX_SPEED... set them.
    void Store(std::optional<int> modeByte, std::optional<int> stepMode,
               std::optional<int> maxSpeed, std::optional<int> maxAccel,
               std::optional<int> maxDecel, std::optional<int> switchFlags,
               std::optional<bool> trajectoryAnswered)
    {
        // Each argument left as None keeps the stored value, through value_or or an if, so
        // store(max_speed=500) changes only the maximum speed. The mode byte and the step mode go
        // through the setters of DriverValues rather than being assigned directly.
        VirtualModule& m = Get();
        m.Configuration().trajectoryAnswered =
            trajectoryAnswered.value_or(m.Configuration().trajectoryAnswered);
        VirtualModule::DriverValues& stored = m.Configuration().storedDriverValues;
        if (modeByte)
            stored.SetModeByte(std::uint8_t(*modeByte));
        if (stepMode)
            stored.SetStepMode(*stepMode);
        VirtualModule::OtherSettings& other = m.Configuration().storedOtherSettings;
        other.maxSpeed = maxSpeed.value_or(other.maxSpeed);
        other.maxAccel = maxAccel.value_or(other.maxAccel);
        other.maxDecel = maxDecel.value_or(other.maxDecel);
        // The flags are truncated to a byte: 0x1FF stores as 0xFF.
        other.switchFlags = std::uint8_t(switchFlags.value_or(other.switchFlags));
        // Only a plugged module is plugged in again. An unplugged one keeps the new stored values
        // until replug() plugs it in with them.
        if (VirtualBus::IsPlugged(m))
            VirtualBus::Replug(m);
    }

    void Fix(const std::vector<std::string>& values)
    {
        const BusLock guard(VirtualBus::BusMutex());
        // Builds a bitmask from the names. An unknown name raises before fixedValues is written,
        // so a failed call leaves the old set in place. Duplicates OR in the same bit, and an
        // empty list clears every fixed value.
        unsigned fixed = 0;
        for (const std::string& value : values) {
            const std::optional<unsigned> bit = VirtualModule::FixedValueNamed(value);
            if (!bit)
                throw BindingError(
                    BindingError::Kind::Usage,
                    QString("no value %1 (%2)").arg(value.c_str(), VirtualModule::fixedValueNames));
            fixed |= *bit;
        }
        Get().Configuration().fixedValues = fixed;
    }

    // Every command the module took with this code (or all), as last_command gives one.
    py::list ReceivedCommands(std::optional<int> code) const
    {
        const BusLock guard(VirtualBus::BusMutex());
        py::list commands;
        // Keeps the bus's order, oldest first. Without a code, every command is listed.
        for (const VirtualModule::ReceivedCommand& command : Get().Received()) {
            if (!code || command.code == *code)
                commands.append(py::bytes(reinterpret_cast<const char*>(command.report.data()),
                                          command.report.size()));
        }
        return commands;
    }

    py::dict Motion() const
    {
        const BusLock guard(VirtualBus::BusMutex());
        // Mixes what the module was told (the trajectory, the PWM period and the DC-motor mode)
        // with what it reports (position, speed, mode and status code). Both are read under one
        // lock, so they describe the same moment.
        const ModuleMotion& motion = Get().Motion();
        const VirtualModule::Live live = Get().ReportedLive();
        py::dict state;
        state["target"] = motion.trajectory.target;
        state["max_speed"] = motion.trajectory.maxSpeed;
        state["requested_speed"] = motion.trajectory.requestedSpeed;
        state["position"] = live.position;
        state["speed"] = live.speed;
        state["mode"] = live.mode;
        state["status_code"] = live.statusCode;
        state["pwm_period"] = motion.pwm.period;
        state["dc_motor_mode"] = motion.dcMotorMode;
        return state;
    }

private:
    // Not owned: the bus owns the module, and reset() frees it.
    VirtualModule* module;
};

// The whole plug happens under the bus lock, so the default name and the new module agree even
// while other threads use the bus. EnsureApplication() runs before the bus plugs anything.
BenchModule Plug(std::optional<std::string> name, double volts, bool physics)
{
    const BusLock guard(VirtualBus::BusMutex());
    EnsureApplication();
    VirtualModule::Config config;
    // Each module a name of its own, as each gets a serial of its own.
    config.name = name.value_or(
        VirtualModule::NumberedName(static_cast<int>(VirtualBus::Modules().size()) + 1));
    // The voltage goes into the initial live values and, once plugged, into the physics supply
    // too, the same pair that SetSupplyVoltage writes.
    config.live.SetVoltage(volts);
    // A module that answers the trajectory settings it was last sent, as
    // a settings write reads them back.
    config.trajectoryAnswered = true;
    VirtualModule& module = VirtualBus::Plug(config);
    // The physics settings are written on the module the bus returned, not on the config it was
    // built from.
    module.Physics().enabled = physics;
    module.Physics().supplyVolts = volts;
    return BenchModule(&module);
}
} // namespace

// Each property and method lambda below takes the bus lock itself before calling Get(), because
// module threads read and write the bus concurrently.
void DefineBench(py::module_& m)
{
    m.def("plug", &Plug, py::arg("name") = py::none(), py::arg("supply_voltage") = 24.0,
          py::arg("physics") = true,
          "Plugs a new virtual module into the virtual bus (it gets a serial of its own, and\n"
          "without a name one of its own too: \"Virtual bench module\", then \"... 2\", ...)\n"
          "and returns its VirtualModule. With physics, voltage and temperature behave as on\n"
          "the bench; without, the live values stay as set.");
    m.def(
        "modules",
        [] {
            const BusLock guard(VirtualBus::BusMutex());
            // Wraps every pointer in a fresh handle. A module removed later makes these handles
            // raise on use, just like the one plug() returned.
            std::vector<BenchModule> all;
            for (VirtualModule* module : VirtualBus::Modules())
                all.emplace_back(module);
            return all;
        },
        "Every virtual module, plugged or not, in the order they were plugged.");
    // Afterwards every existing VirtualModule handle raises UsageError on its next use, because
    // Get() no longer finds its module.
    m.def(
        "reset", [] { VirtualBus::Reset(); },
        "Removes every virtual module (close the open Module first).");

    // py::module_local() keeps this class registration private to this extension.
    py::class_<BenchModule>(m, "VirtualModule", py::module_local(),
                            "A module on the virtual bus, as the simulator's bench acts on it.")
        .def_property_readonly("serial",
                               [](const BenchModule& self) {
                                   const BusLock guard(VirtualBus::BusMutex());
                                   return self.Get().SerialText();
                               })
        .def_property_readonly("name",
                               [](const BenchModule& self) {
                                   const BusLock guard(VirtualBus::BusMutex());
                                   return self.Get().Name();
                               })
        .def_property_readonly("plugged",
                               [](const BenchModule& self) {
                                   const BusLock guard(VirtualBus::BusMutex());
                                   // Holding the lock across Get() and IsPlugged keeps the answer
                                   // consistent with the check that the module still exists.
                                   return VirtualBus::IsPlugged(self.Get());
                               })
        .def("unplug", &BenchModule::Unplug, py::arg("after") = py::none(),
             "Pulls the module out, now or after this many seconds of a blocking call.")
        .def(
            "replug",
            [](BenchModule& self) {
                const BusLock guard(VirtualBus::BusMutex());
                // Plugs in again the same module object, so handles to it stay valid.
                VirtualBus::Replug(self.Get());
            },
            "Plugs it in again, with its identity and stored values.")
        .def_property(
            "supply_voltage",
            [](const BenchModule& self) {
                const BusLock guard(VirtualBus::BusMutex());
                return self.Get().Physics().supplyVolts;
            },
            &BenchModule::SetSupplyVoltage, "Supply voltage at the module's input, V.")
        .def("set_input", &BenchModule::SetInput, py::arg("name"), py::arg("on"),
             "Sets an input: enable, step, dir, bin1, bin2, end_switch, bootloader_override.")
        .def_property_readonly("inputs", &BenchModule::Inputs)
        .def("set_fault", &BenchModule::SetFault, py::arg("key"), py::arg("on"),
             "Raises or clears a fault flag, by the keys of status()[\"faults\"].")
        .def_property_readonly("faults", &BenchModule::Faults)
        .def(
            "set_silent",
            [](BenchModule& self, bool silent) {
                const BusLock guard(VirtualBus::BusMutex());
                self.Get().SetSilent(silent);
            },
            py::arg("silent"), "A silent module takes commands and answers nothing.")
        .def(
            "received_codes",
            [](const BenchModule& self) {
                const BusLock guard(VirtualBus::BusMutex());
                // Returns the codes in the bus's order, oldest first. clear_received() empties the
                // same record that last_command() and received_commands() read.
                return self.Get().ReceivedCodes();
            },
            "The codes of the commands the module took, oldest first.")
        .def(
            "clear_received",
            [](BenchModule& self) {
                const BusLock guard(VirtualBus::BusMutex());
                self.Get().ClearReceived();
            },
            "Forgets the commands taken so far.")
        .def("last_command", &BenchModule::LastCommand, py::arg("code"),
             "The last command with this code as bytes (descrambled, report id first), or None.")
        .def("received_commands", &BenchModule::ReceivedCommands, py::arg("code") = py::none(),
             "Every command the module took (with this code), oldest first, each as\n"
             "last_command() gives it.")
        .def("store", &BenchModule::Store, py::arg("mode_byte") = py::none(),
             py::arg("step_mode") = py::none(), py::arg("max_speed") = py::none(),
             py::arg("max_accel") = py::none(), py::arg("max_decel") = py::none(),
             py::arg("switch_flags") = py::none(), py::arg("trajectory_answered") = py::none(),
             "Sets what the module keeps in its flash (the mode byte, the step-mode code of\n"
             "CTRL, the trajectory settings, the other-settings flags byte) and plugs it in\n"
             "again, so that it runs on them. trajectory_answered: command 177 also sets the\n"
             "trajectory settings that reading the module's values gives.")
        .def("fix", &BenchModule::Fix, py::arg("values"),
             "Values the module no longer takes from a write: \"mode\", \"address\",\n"
             "\"modbus\", \"idle\", \"reduced\", \"temperature\", \"maxspeed\".")
        .def(
            "hold_target",
            [](BenchModule& self, int target) {
                const BusLock guard(VirtualBus::BusMutex());
                // Runs under the lock so the module's own thread does not move the motor while the
                // target is being set.
                self.Get().HoldTarget(target);
            },
            py::arg("target"),
            "The module holds this target and stands on it, as a move there leaves it.")
        .def_property_readonly("motion", &BenchModule::Motion,
                               "The motor as the module holds it: target, speeds, position, "
                               "mode, PWM period.")
        .def("set_firmware", &BenchModule::SetFirmware, py::arg("kind"),
             "Gives it firmware \"current\", \"old\", \"corrupted\" or \"bootloader\" and "
             "plugs it in again.")
        .def_property_readonly(
            "open_handles",
            [](const BenchModule& self) {
                const BusLock guard(VirtualBus::BusMutex());
                // Counts only the open handles for this module, read under the bus lock like every
                // other property.
                return VirtualBus::OpenHandles(self.Get());
            },
            "How many handles hold it open.")
        .def_property_readonly(
            "dropped_reports",
            [](const BenchModule& self) {
                const BusLock guard(VirtualBus::BusMutex());
                // The count comes from the bus for this module, not from the handle.
                return VirtualBus::DroppedReports(self.Get());
            },
            "Reports dropped because the host's queue was full.");
}

#endif
