#pragma once

#include <QString>

#include <stdexcept>

// A failure of a module call, raised in Python as the class of
// zorvek88.errors that matches its kind (and the command line's exit code).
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
        Failed,       // FailedError: the module refused, did not answer, or the operation failed
    };
    BindingError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind(kind)
    {
    }
    Kind kind;
};

// Registers the translation of BindingError into zorvek88.errors.
namespace pybind11 {
class module_;
}
void RegisterBindingErrors(pybind11::module_& module);
