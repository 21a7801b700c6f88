// zorvek88._native: the API on hidapi-hidraw, for real modules.
#include "api.h"

PYBIND11_MODULE(_native, module)
{
    module.doc() = "Zorvek88 modules on USB (hidapi-hidraw).";
    DefineApi(module);
}
