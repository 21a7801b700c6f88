# Production check: apply a settings file, verify it, move and wait, record two seconds.
# Usage: production_check.py [SETTINGS.zvs]; exits with zorvek88-cmd's exit codes.
import pathlib
import sys

import zorvek88.sim as zorvek88  # with a real module: import zorvek88

default = pathlib.Path(__file__).with_name("production.zvs")
settings_file = sys.argv[1] if len(sys.argv) > 1 else str(default)
zorvek88.plug()  # a virtual module on the virtual bus (not with a real module)

try:
    with zorvek88.Module() as module:
        applied = module.load_settings(settings_file)  # checked; BadSettingsError if not
        module.write_settings()  # written, stored and read back: FailedError if not taken
        if module.name != applied.DriverName:
            raise zorvek88.FailedError(f"{module.serial} is named {module.name!r}")
        module.enable()
        module.move_to(2000)  # returns once the motor stands at 2000 steps
        rows = module.record("production-check.csv", 2)
        position = module.status()["position_steps"]
        print(f"{module.serial}: OK, at {position} steps, {rows} reports recorded")
except zorvek88.Error as error:
    print(f"FAIL: {error}", file=sys.stderr)
    sys.exit(error.exit_code)
