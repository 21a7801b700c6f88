#include "bindingerror.h"

#include "pybind.h"

#include <QString>

namespace py = pybind11;

namespace {
const char* ClassName(BindingError::Kind kind)
{
    switch (kind) {
    case BindingError::Kind::Usage:
        return "UsageError";
    case BindingError::Kind::ChooseModule:
        return "ChooseModuleError";
    case BindingError::Kind::BadSettings:
        return "BadSettingsError";
    case BindingError::Kind::NoModule:
        return "NoModuleError";
    case BindingError::Kind::NotFound:
        return "NotFoundError";
    case BindingError::Kind::Lost:
        return "ModuleLostError";
    case BindingError::Kind::Timeout:
        return "TimeoutError";
    case BindingError::Kind::Failed:
        break;
    }
    return "FailedError";
}
} // namespace

void RegisterBindingErrors(py::module_&)
{
    // The classes live in Python (zorvek88/errors.py), shared by both
    // extensions, so that one except clause catches either bus's errors;
    // each extension translates its own BindingError.
    py::register_local_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown)
                std::rethrow_exception(thrown);
        } catch (const BindingError& error) {
            const py::object errors = py::module_::import("zorvek88.errors");
            const py::object type = errors.attr(ClassName(error.kind));
            // The message names the module the error is about.
            QString message = QString::fromStdString(error.what());
            if (!error.serial.isEmpty() && !message.contains(error.serial))
                message += " (module " + error.serial + ")";
            const py::object raised = type(message.toStdString());
            raised.attr("serial") = error.serial.isEmpty() ? py::object(py::none())
                                                           : py::str(error.serial.toStdString());
            PyErr_SetObject(type.ptr(), raised.ptr());
        }
    });
}
