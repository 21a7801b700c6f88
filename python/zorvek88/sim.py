"""zorvek88 on the virtual bus: the same API on virtual modules, for scripts
and their tests without hardware, with the bench's controls.

    import zorvek88.sim as zorvek88
    bench = zorvek88.plug()                 # a virtual module on the bus
    with zorvek88.Module() as module:
        bench.supply_voltage = 11.5
        print(module.status()["supply_voltage_v"])

plug() returns a VirtualModule: unplug(after=None), replug(), supply_voltage,
set_input(), set_fault(), and what reached it (received_codes(),
last_command(), motion). The errors are those of zorvek88.errors.
"""

from ._virtual import (Module, ReportStream, VirtualModule, check_settings, list_modules,
                       modules, plug, reset)
from ._calls import one_line_type_errors, wrap_class
from .errors import (BadSettingsError, ChooseModuleError, Error, FailedError, ModuleLostError,
                     NoModuleError, NotFoundError, TimeoutError, UsageError)
from .report import Report
from .settings import Settings

__all__ = [
    "Module", "ReportStream", "Report", "Settings", "check_settings", "list_modules",
    "VirtualModule", "plug", "modules", "reset",
    "Error", "UsageError", "ChooseModuleError", "BadSettingsError", "NoModuleError",
    "NotFoundError", "ModuleLostError", "FailedError", "TimeoutError",
]

# Argument type errors in one line.
wrap_class(Module)
wrap_class(VirtualModule)
check_settings = one_line_type_errors(check_settings)
plug = one_line_type_errors(plug)
