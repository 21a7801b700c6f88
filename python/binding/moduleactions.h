#pragma once

// The motion, driver and settings calls of zorvek88.Module. Each action is
// one call of the controller (control/modulecontroller.h), so that a script
// sends what the window sends for it, under the same rules; what is the
// binding's own is waiting for what the module answers. Each refuses a
// module in its boot loader, raises a BindingError on failure and
// ModuleLostError when the module left on the way.

#include "pybind.h"

#include <QString>

#include <optional>

class BoundModule;

namespace ModuleActions {

enum class Command
{
    enable,
    sleep,
    stop,
    setHome,
    resetFaults,
};
void Send(BoundModule& module, Command command, const char* call);
// The step speed the module produces for the one asked; refused where the
// window's step control is disabled.
int SetSpeed(BoundModule& module, int stepsPerSecond);
// Sets the target (held within the soft limits, as the window's box holds
// it) and starts the move; with wait, returns once the module stands there.
// timeout: seconds, or the longest the speed profile can take with room.
// Returns the target the module was sent.
int MoveTo(BoundModule& module, int position, bool wait, std::optional<double> timeout);
// The duties and the frequency the module was given.
pybind11::dict SetPwm(BoundModule& module, int dutyA, int dutyB, int frequency);
void Restart(BoundModule& module);
// What it did, as one sentence.
QString UpdateFirmware(BoundModule& module);

// Settings: the controller's working settings. The module's values as its
// panels show them, read now.
pybind11::object ReadSettings(BoundModule& module);
// A checked file into the working settings; returns them.
pybind11::object LoadSettings(BoundModule& module, const QString& fileName);
// The settings given (all or some keys), or the working ones, written to
// the module, stored, and read back to confirm.
void WriteSettings(BoundModule& module, const pybind11::object& settings);
// The module's values, read now, saved as a fresh settings file.
void SaveSettings(BoundModule& module, const QString& fileName);

} // namespace ModuleActions
