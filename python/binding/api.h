#pragma once

#include "pybind.h"

// The API both extensions share: list_modules(), check_settings(), Module,
// the report's fields and the settings field table.
void DefineApi(pybind11::module_& module);
// The virtual bench: plug(), VirtualModule and its controls (the virtual
// extension only).
void DefineBench(pybind11::module_& module);
