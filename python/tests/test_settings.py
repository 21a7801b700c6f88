"""Settings: read, write, load, save and check, through the field table."""

import re

import pytest

import zorvek88.sim as zorvek88

WRITE_VALUES, SAVE_VALUES, SET_NAME = 128, 130, 192


def test_settings_object_has_the_file_keys():
    s = zorvek88.Settings(StepMode="4", MaxSpeed=5000.0, PWMMode=1)
    assert (s.StepMode, s.MaxSpeed, s.PWMMode) == (4, 5000, True)
    assert s.as_dict() == {"StepMode": 4, "PWMMode": True, "MaxSpeed": 5000}
    assert "steps/s" in type(s).MaxSpeed.__doc__
    with pytest.raises(AttributeError):
        s.NoSuchKey = 1


def test_write_settings_sends_writes_stores_and_reads_back(module, bench):
    bench.clear_received()
    module.write_settings(zorvek88.Settings(StepMode=2, DriverName="Axis 7", MaxSpeed=4000))
    codes = bench.received_codes()
    assert codes.index(WRITE_VALUES) < codes.index(SET_NAME) < codes.index(SAVE_VALUES)
    read = module.read_settings()
    assert (read.StepMode, read.DriverName, module.name) == (2, "Axis 7", "Axis 7")
    # Keys left out kept the module's values.
    assert read.FullScaleCurrent == 2.2


@pytest.mark.parametrize("values, problem", [
    ({"StepMode": 15}, "DriverSettings/StepMode=15 is out of range (0 to 8)"),
    ({"MaxSpeed": "fast"}, "TrajectorySettings/MaxSpeed=fast"),
    ({"PosLimitLower": 10, "PosLimitUpper": 5}, "PosLimitLower"),
])
def test_bad_settings_are_refused_before_anything_is_sent(module, bench, values, problem):
    assert any(problem in line for line in zorvek88.check_settings(values))
    bench.clear_received()
    with pytest.raises(zorvek88.BadSettingsError, match=re.escape(problem)) as raised:
        module.write_settings(values)
    assert raised.value.exit_code == 1
    assert WRITE_VALUES not in bench.received_codes()


def test_save_writes_what_the_command_line_writes(module, cmd_sim, tmp_path):
    ours, theirs = tmp_path / "ours.zvs", tmp_path / "theirs.zvs"
    module.save_settings(str(ours))
    done = cmd_sim("--get-settings", str(theirs))
    assert done.returncode == 0, done.stderr
    # The command line's module has its own name; everything else is the factory's.
    strip = lambda p: [l for l in open(p) if not l.startswith("DriverName")]
    assert strip(ours) == strip(theirs)
    assert zorvek88.check_settings(ours) == []


def test_load_settings_then_write(module, bench, tmp_path):
    path = tmp_path / "axis.zvs"
    path.write_text("[DriverSettings]\nStepMode=5\n[TrajectorySettings]\nMaxSpeed=3000\n")
    loaded = module.load_settings(path)  # a path object or a str
    assert (loaded.StepMode, loaded.MaxSpeed) == (5, 3000)
    bench.clear_received()
    assert module.read_settings().StepMode != 5  # loading sends nothing
    module.load_settings(str(path))
    module.write_settings()
    assert module.read_settings().StepMode == 5


@pytest.mark.parametrize("text, problem", [
    ("[DriverSettings]\nStepMode=99\n", "StepMode=99 is out of range"),
    ("", "holds no settings"),
    ("[DriverSettings]\nNoSuchKey=1\n", "NoSuchKey"),
])
def test_bad_settings_file(module, tmp_path, text, problem):
    path = tmp_path / "bad.zvs"
    path.write_text(text)
    assert any(problem in line for line in module.check_settings(str(path)))
    with pytest.raises(zorvek88.BadSettingsError, match=re.escape(problem)):
        module.load_settings(str(path))
