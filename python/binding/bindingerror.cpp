#include "bindingerror.h"

#include "pybind.h"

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
            PyErr_SetObject(type.ptr(), py::str(error.what()).ptr());
        }
    });
}
