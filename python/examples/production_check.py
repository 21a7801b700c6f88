# Production check: apply a settings file, verify it, move and wait, record two seconds.
# Usage: production_check.py [SETTINGS.zvs [RECORDING.csv]]; exits with zorvek88-cmd's exit codes.
# Without RECORDING.csv the recording goes to a new temporary folder; the last line names the file.
import pathlib
import sys
import tempfile

import zorvek88.sim as zorvek88  # with a real module: import zorvek88

default = pathlib.Path(__file__).with_name("production.zvs")
settings_file = sys.argv[1] if len(sys.argv) > 1 else str(default)
recording = sys.argv[2] if len(sys.argv) > 2 else None
zorvek88.plug()  # a virtual module on the virtual bus (not with a real module)

try:
    with zorvek88.Module() as module:
        applied = module.load_settings(settings_file)  # checked; BadSettingsError if not
        module.write_settings()  # written, stored and read back: FailedError if not taken
        if module.name != applied.DriverName:
            raise zorvek88.FailedError(f"{module.serial} is named {module.name!r}")
        module.enable()
        module.move_to(2000)  # returns once the motor stands at 2000 steps
        if recording is None:
            recording = str(pathlib.Path(tempfile.mkdtemp(prefix="zorvek88-")) / "production-check.csv")
        rows = module.record(recording, 2)
        position = module.status()["position_steps"]
        print(f"{module.serial}: OK, at {position} steps, {rows} reports recorded in {recording}")
except zorvek88.Error as error:
    print(f"FAIL: {error}", file=sys.stderr)
    sys.exit(error.exit_code)
