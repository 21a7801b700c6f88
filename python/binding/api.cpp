/*
 * Defines the Python module's free functions and its ReportStream and Module classes on top of the
 * bound-module, module-action and settings helpers. Listing, settings checks and field tables are
 * free functions. Module methods go either to BoundModule or to ModuleActions functions that take
 * the module first, and stream() hands out a ReportStream kept tied to its module. An atexit hook
 * closes every open module before the interpreter goes.
 */
#include "api.h"

#include "bindingerror.h"
#include "boundmodule.h"
#include "moduleactions.h"
#include "pyconversion.h"
#include "qtapplication.h"
#include "settingsbinding.h"

#include "device/moduleprobe.h"

#include <QTemporaryDir>

namespace py = pybind11;
using Sent = ModuleActions::Command;

namespace {
// Passed to ListModules as its second argument for each listing.
constexpr int listReplyMs = 300;

// Builds one dict per listed module. A module that answered or is connected gets its version and
// mode; any other gets None and a word for its state.
py::list ListModulesNow()
{
    // Makes sure the application object stands before the listing runs.
    EnsureApplication();
    QList<ModuleListing> modules;
    {
        // The GIL is released while the bus is asked, so other Python threads run during the wait;
        // nothing inside this block touches a Python object.
        py::gil_scoped_release release;
        modules = ListModules(true, listReplyMs);
    }
    // Entries keep the order ListModules gave.
    py::list list;
    for (const ModuleListing& module : modules) {
        py::dict entry;
        entry["serial"] = module.serial.toStdString();
        entry["product"] = module.product.toStdString();
        // Answered and Connected both show the version and mode from module.info; the other states
        // leave them out.
        const bool answered = module.state == ModuleListing::State::Answered ||
                              module.state == ModuleListing::State::Connected;
        if (answered) {
            // High byte, then low byte, each as two upper-case hex digits: 0x01 and 0x21 give
            // "0x0121".
            entry["firmware_version"] = QString::asprintf("0x%02X%02X", module.info.AppVersionHigh,
                                                          module.info.AppVersionLow)
                                            .toStdString();
            // The mode text comes from the device info's BootloaderMode flag.
            entry["mode"] = module.info.BootloaderMode ? "boot loader" : "application";
        } else {
            // None reaches Python as None, so a caller can test firmware_version to tell answered
            // modules from the rest.
            entry["firmware_version"] = py::none();
            // InUse and Silent get their own texts; any other state that did not answer reads
            // "cannot be opened".
            entry["mode"] = module.state == ModuleListing::State::InUse    ? "in use"
                            : module.state == ModuleListing::State::Silent ? "no answer"
                                                                           : "cannot be opened";
        }
        list.append(entry);
    }
    return list;
}

// A path, or a Settings object or dict checked as the file it would make.
QStringList CheckSettings(const py::object& pathOrSettings)
{
    // A str or any object with __fspath__ is taken as a path; os.fspath turns it into the string
    // that the file check reads.
    if (py::isinstance<py::str>(pathOrSettings) || py::hasattr(pathOrSettings, "__fspath__")) {
        const py::object path = py::module_::import("os").attr("fspath")(pathOrSettings);
        return SettingsFileProblems(path.cast<QString>());
    }
    // Anything else is written as a settings file in a temporary folder and checked as that file,
    // so a dict or Settings object meets exactly the file's rules. The folder is removed when it
    // goes out of scope on return.
    QTemporaryDir folder;
    const QString file = folder.filePath("settings.zvs");
    WriteSettingsDict(SettingsDict(pathOrSettings), file);
    return SettingsFileProblems(file);
}

// Bound to atexit below as a cpp_function that takes no arguments.
void CloseAtExit()
{
    BoundModule::CloseAll();
}

// Templated on the command so that each Python method binds its own command at compile time; call
// is the Python spelling handed along with it.
template <Sent command> void SendCommand(BoundModule& module, const char* call)
{
    ModuleActions::Send(module, command, call);
}
} // namespace

// Fills m with the free functions first, then ReportStream, then Module, whose stream() returns
// the ReportStream type bound just before.
void DefineApi(py::module_& m)
{
    // Registers the binding's error types on m before any function that may raise them is defined.
    RegisterBindingErrors(m);
    // Modules left open are closed before the interpreter goes, while Qt
    // and the device object still stand.
    py::module_::import("atexit").attr("register")(py::cpp_function(&CloseAtExit));

    // Bound to ListModulesNow directly; the text given here is the docstring Python's help()
    // shows.
    m.def("list_modules", &ListModulesNow,
          "The modules on the bus, each a dict: serial, product, firmware_version (\"0x0121\", or\n"
          "None when it did not answer) and mode (\"application\", \"boot loader\", \"in use\",\n"
          "\"no answer\" or \"cannot be opened\"). Opens none of them for longer than a question.");
    // The module-level function and Module.check_settings use the same lambda body, so both accept
    // a path, a Settings object or a dict.
    m.def(
        "check_settings", [](const py::object& o) { return ToPython(CheckSettings(o)); },
        py::arg("path_or_settings"),
        "The problems of a settings file (a path) or of a Settings object or dict, as lines\n"
        "(\"DriverSettings/StepMode=15 is out of range (0 to 8)\"), checked by the same field\n"
        "table and rules as the window. An empty list: it loads as it is.");
    // ToPython turns the field list into a fresh Python list on each call.
    m.def(
        "report_fields", [] { return ToPython(ReportFields()); },
        "The fields of a stream report: the CSV's columns.");
    // SettingsFieldTable is bound as it stands, with no ToPython step.
    m.def("settings_fields", &SettingsFieldTable,
          "The settings-file keys: one dict each (name, key, group, kind, unit, minimum,\n"
          "maximum, is_list, list_texts: the entries of a list key by index), in the order\n"
          "files hold them.");

    // module_local keeps these class bindings private to this extension, so another pybind11
    // module that binds the same C++ type does not clash with them. The stream is its own
    // iterator: __iter__ returns self, and a for loop calls __next__ until it raises.
    py::class_<ReportStream>(m, "ReportStream", py::module_local(),
                             R"(Iterator of real-time reports (zorvek88.Report), 100 a second.

The module's thread takes every report in as it comes and keeps the last
30 s of them, so a loop that keeps up on average loses none; lost counts
the reports a loop fell too far behind for.)")
        .def(
            "__iter__", [](ReportStream& self) -> ReportStream& { return self; },
            "The stream itself.")
        .def("__next__", &ReportStream::Next,
             "The next report (zorvek88.Report), waiting for it (Ctrl-C answered).\n"
             "ModuleLostError once the module is gone and every report before taken,\n"
             "TimeoutError when none came within the stream's timeout, UsageError once the\n"
             "module is closed.")
        .def_property_readonly("lost", &ReportStream::Lost,
                               "Reports this stream passed over because it fell more than 30 s\n"
                               "behind.")
        .def("__repr__", &ReportStream::Repr);

    // The init takes an optional serial, so Module() and Module(serial=None) both ask for the only
    // module on the bus. Commands without arguments go through SendCommand; the others are
    // ModuleActions functions bound as methods, taking the module as their first argument.
    py::class_<BoundModule>(m, "Module", py::module_local(),
                            R"(One Zorvek88 module, open for this script.

Module(serial=None) opens the only module on the bus, or the one with this
serial. Raises NoModuleError when there is none, ChooseModuleError when there
are several and no serial (the message names them), NotFoundError when the
serial is not among them, UsageError when this program holds it open already.
Any number of modules may be open at once, each with its own settings and
streams. Use it as a context manager, or call close(); it is closed at
interpreter exit in any case. Leaving a with block by an exception stops
the motor as the window's Stop key does (by the mode the module reports)
before it closes; close() itself leaves the module as it is.

While it is open, a thread of its own reads the link all the time: status()
is the newest report, stream() starts at its call. A Module may be used from
any thread: calls on one module run one at a time, calls on different
modules side by side. Every blocking call answers Ctrl-C within a tenth of
a second: a move it started is stopped, then KeyboardInterrupt is raised.)")
        .def(py::init<const std::optional<std::string>&>(), py::arg("serial") = py::none())
        .def("close", &BoundModule::Close,
             "Closes the link, leaving the module as it is (a motor set running runs on);\n"
             "harmless when closed.")
        .def_property_readonly(
            "closed", [](const BoundModule& self) { return !self.IsOpen(); },
            "True once close() was called or the with block left.")
        .def(
            "__enter__", [](BoundModule& self) -> BoundModule& { return self; },
            "The module itself.")
        .def(
            "__exit__",
            [](BoundModule& self, const py::object& type, const py::object&, const py::object&) {
                // Leaving by an exception stops the motor first; the exception goes on.
                if (!type.is_none()) {
                    // Stop failures are swallowed, whether they are binding errors or Python
                    // errors, so the exception that left the with block is the one that goes on.
                    try {
                        self.StopMotion();
                    } catch (const BindingError&) {
                    } catch (const py::error_already_set&) {
                    }
                }
                // Close runs whether or not stopping worked; the lambda returns None, so pybind11
                // lets the exception propagate.
                self.Close();
            },
            py::arg("exc_type"), py::arg("exc_value"), py::arg("traceback"),
            "Leaving a with block: by an exception, the motor stops as with the window's\n"
            "Stop key; then the module is closed.")
        .def("__repr__", &BoundModule::Repr)
        .def_property_readonly("serial", &BoundModule::Serial, "The module's USB serial.")
        .def_property_readonly("name", &BoundModule::Name, "The name stored in the module.")
        .def_property_readonly("firmware_version", &BoundModule::FirmwareVersion,
                               "The application version, as \"0x0121\".")
        .def("status", &BoundModule::Status,
             "The live state of the newest report as a dict with the keys and units of "
             "zorvek88-cmd --status --json\n"
             "(supply_voltage_v, temperature_c, motor_current_a, faults, inputs, position_steps,\n"
             "speed_steps_per_s, ...). Live keys are None for a module in its boot loader.")
        .def(
            "stream",
            [](BoundModule& self, std::optional<double> timeout) {
                // With keep_alive<0, 1> below, the returned stream holds its Module alive, so the
                // module is not collected while one of its streams is still iterated.
                return std::make_unique<ReportStream>(self, timeout);
            },
            py::arg("timeout") = py::none(), py::keep_alive<0, 1>(),
            "An endless iterator of real-time reports from now on (zorvek88.Report: the CSV's\n"
            "fields, time_s in seconds since the call, monotonic_s the host's time.monotonic()\n"
            "when it was taken in). Reports are kept for 30 s while the loop body runs; next()\n"
            "raises ModuleLostError once the module is gone and TimeoutError when none came\n"
            "within timeout seconds (default 1).")
        .def("record", &BoundModule::Record, py::arg("path"), py::arg("seconds"),
             "Writes the real-time stream for this many seconds to a CSV file, as\n"
             "zorvek88-cmd --record does. Returns the number of rows. The path is checked\n"
             "first (UsageError); the file is written fresh and takes the place of an older\n"
             "one at the end, keeping its permissions and a symbolic link; a failed\n"
             "recording leaves the older file as it was.")
        .def(
            "enable", [](BoundModule& self) { SendCommand<Sent::enable>(self, "enable()"); },
            "Wakes the driver (the enable command).")
        .def(
            "sleep", [](BoundModule& self) { SendCommand<Sent::sleep>(self, "sleep()"); },
            "Puts the driver to sleep.")
        .def(
            "stop", [](BoundModule& self) { SendCommand<Sent::stop>(self, "stop()"); },
            "Stops the motion.")
        .def(
            "set_home", [](BoundModule& self) { SendCommand<Sent::setHome>(self, "set_home()"); },
            "Makes the present position the zero, as the window's \"Set zero\" does: the target\n"
            "goes to 0 first (with the module's own speed profile and flags, read first), so\n"
            "that the motor does not run off. FailedError in DC-motor mode.")
        .def(
            "reset_faults",
            [](BoundModule& self) { SendCommand<Sent::resetFaults>(self, "reset_faults()"); },
            "Clears the latched faults.")
        .def("set_speed", &ModuleActions::SetSpeed, py::arg("steps_per_s"),
             "Runs the step generator at this speed (steps/s, negative: reverse, 0 stops),\n"
             "held within +-250000 (a warning on the logger \"zorvek88\" says so). Returns the\n"
             "speed the module produces (its step clock divides). FailedError where the\n"
             "window's step control is disabled by the module's modes (DC-motor, auto-run or\n"
             "BINx buttons mode), read from the module first.")
        .def("move_to", &ModuleActions::MoveTo, py::arg("position"), py::arg("wait") = true,
             py::arg("timeout") = py::none(),
             "Moves to position (steps) with the speed profile of the settings, the target held\n"
             "within the soft limits (PosLimitLower, PosLimitUpper) as the window holds it (a\n"
             "warning on the logger \"zorvek88\" says so). Returns the target sent. With wait,\n"
             "returns once the motor stands there; TimeoutError after timeout seconds (default:\n"
             "what the profile takes, with room; at most a day), where the window's target is\n"
             "disabled or when the module refused the trajectory, ModuleLostError when the\n"
             "module goes; UsageError for a timeout not above 0.")
        .def("set_pwm", &ModuleActions::SetPwm, py::arg("a"), py::arg("b"),
             py::arg("frequency") = 20000,
             "DC-motor mode: duties of bridges A and B (percent) at frequency (Hz). Returns\n"
             "a dict duty_a, duty_b, frequency_hz as the module was given them. FailedError,\n"
             "with nothing sent, outside DC-motor mode (by the module's values, read first)\n"
             "and for a duty or frequency outside its valid set.")
        .def("restart", &ModuleActions::Restart, "Restarts the module (it leaves the bus).")
        .def("update_firmware", &ModuleActions::UpdateFirmware,
             "Brings the firmware up to the version carried (a module in its boot loader\n"
             "too). Returns what it did, as a sentence.")
        .def("read_settings", &ModuleActions::ReadSettings,
             "The module's settings, read now, as a zorvek88.Settings.")
        .def("write_settings", &ModuleActions::WriteSettings, py::arg("settings") = py::none(),
             "Writes settings (a Settings or a dict of some keys; keys left out keep the\n"
             "module's values), or the working settings of load_settings(), to the module:\n"
             "the driver values, stored with the name, and, when they hold trajectory keys,\n"
             "the trajectory (around the target the module holds: the motor does not move).\n"
             "Then reads them back. BadSettingsError when they fail the check, FailedError\n"
             "naming the fields when the module was not written or did not take them.")
        .def("load_settings", &ModuleActions::LoadSettings, py::arg("path"),
             "Loads a settings file into the working settings, as the window's loading does:\n"
             "nothing is sent but what a change of mode asks for (leaving auto-run stops the\n"
             "motor, a change of PWMMode switches the bridges); write_settings() sends the rest.\n"
             "BadSettingsError, with every problem, for a bad file.")
        .def("save_settings", &ModuleActions::SaveSettings, py::arg("path"),
             "Reads the module's settings and saves them as a settings file. The path is\n"
             "checked first (UsageError); the file is written fresh as record() writes it,\n"
             "and a failed write leaves an older file as it was.")
        .def_static(
            "check_settings", [](const py::object& o) { return ToPython(CheckSettings(o)); },
            py::arg("path_or_settings"), "As zorvek88.check_settings().");
}
