#pragma once

#include <QString>

#include <stdexcept>

// A failure of a module call, raised in Python as the class of
// zorvek88.errors that matches its kind (and the command line's exit code),
// carrying the module's serial as the error's serial attribute.
struct BindingError : std::runtime_error
{
    enum class Kind
    {
        Usage,        // UsageError: a call that cannot be made as asked
        ChooseModule, // ChooseModuleError: several modules and no serial
        BadSettings,  // BadSettingsError: a settings file or object that fails its check
        NoModule,     // NoModuleError: none found
        NotFound,     // NotFoundError: the chosen serial is not on the bus
        Lost,         // ModuleLostError: the module left during the call
        Timeout,      // TimeoutError: a wait ran out (an answer, an arrival, a report)
        Failed,       // FailedError: the module refused, or the operation failed
    };
    // serial: the module the call was for; empty where none was chosen.
    BindingError(Kind kind, const QString& message, const QString& serial = {})
        : std::runtime_error(message.toStdString()), kind(kind), serial(serial)
    {
    }
    Kind kind;
    QString serial;
};

// Registers the translation of BindingError into zorvek88.errors.
namespace pybind11 {
class module_;
}
void RegisterBindingErrors(pybind11::module_& module);
