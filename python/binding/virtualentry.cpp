// zorvek88._virtual: the same API on the virtual bus, with its bench.
#include "api.h"

PYBIND11_MODULE(_virtual, module)
{
    module.doc() = "Zorvek88 modules on the virtual bus, with the bench's controls.";
    DefineApi(module);
    DefineBench(module);
}
