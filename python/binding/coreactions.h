#pragma once

// The motion, driver and settings calls of zorvek88.Module, made on the
// device object the way zorvek88-cmd makes them today (cli/cmdactions.cpp):
// the one place where the binding sends module commands itself. Each
// function refuses a module in its boot loader, raises a BindingError on
// failure and ModuleLostError when the module left on the way.

#include "pybind.h"

#include <QString>

#include <optional>

class BoundModule;

namespace CoreActions {

enum class Command
{
    enable,
    sleep,
    stop,
    setHome,
    resetFaults,
};
void Send(BoundModule& module, Command command, const char* call);
// The step speed the module produces for the one asked.
int SetSpeed(BoundModule& module, int stepsPerSecond);
// Starts the move; with wait, returns once the module stands at position.
// timeout: seconds, or the longest the speed profile can take with room.
void MoveTo(BoundModule& module, int position, bool wait, std::optional<double> timeout);
// The duties and the frequency the module was given.
pybind11::dict SetPwm(BoundModule& module, int dutyA, int dutyB, int frequency);
void Restart(BoundModule& module);
// What it did, as one sentence.
QString UpdateFirmware(BoundModule& module);

// Settings: the working records are the device object's. The module's
// values as its panels show them, read now.
pybind11::object ReadSettings(BoundModule& module);
// A checked file into the working settings (nothing sent); returns them.
pybind11::object LoadSettings(BoundModule& module, const QString& fileName);
// The settings given (all or some keys), or the working ones, written to
// the module, stored, and read back to confirm.
void WriteSettings(BoundModule& module, const pybind11::object& settings);
// The module's values, read now, saved as a fresh settings file.
void SaveSettings(BoundModule& module, const QString& fileName);

} // namespace CoreActions
