"""Zorvek88 stepper-motor driver modules from Python.

    import zorvek88
    print(zorvek88.list_modules())
    with zorvek88.Module() as module:       # the only module, or Module(serial="...")
        print(module.status()["supply_voltage_v"])

The same API on a virtual module, without hardware: ``import zorvek88.sim as
zorvek88`` (see zorvek88.sim). Errors are the classes of zorvek88.errors.
"""

from ._native import Module, ReportStream, check_settings, list_modules
from ._calls import one_line_type_errors, wrap_class
from .errors import (BadSettingsError, ChooseModuleError, Error, FailedError, ModuleLostError,
                     NoModuleError, NotFoundError, TimeoutError, UsageError)
from .report import Report
from .settings import Settings

__all__ = [
    "Module", "ReportStream", "Report", "Settings", "check_settings", "list_modules",
    "Error", "UsageError", "ChooseModuleError", "BadSettingsError", "NoModuleError",
    "NotFoundError", "ModuleLostError", "FailedError", "TimeoutError",
]

# Argument type errors in one line.
wrap_class(Module)
check_settings = one_line_type_errors(check_settings)
