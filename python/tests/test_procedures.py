"""The procedures around an action (read the module before acting, set home,
write and verify, hold a value and say so), replayed on the virtual module:
what reaches it, the error raised, the words of the message and of the log."""

import configparser
import logging
import math
import re

import pytest

import zorvek88.sim as zorvek88

SPEED, PWM, TRAJECTORY, STOP, HOME = 144, 176, 177, 178, 179
WRITE_VALUES, SAVE_VALUES, SET_NAME = 128, 130, 192
READS = (1, 129, 136, 193, 160)

# Positions in a command as last_command() gives it (report id first).
MODE_BYTE = 38
TRAJ_MODES, TRAJ_TARGET, TRAJ_MAX_SPEED, TRAJ_MAX_ACCEL, TRAJ_MAX_DECEL = 3, 21, 25, 29, 33
TRAJ_SWITCHES = 37
BINX_FLAG, AUTO_RUN_FLAG, INVERT_FLAG = 0x01, 0x02, 0x04
DC_MOTOR = 3

# Trajectory settings a module keeps, unlike the defaults: the flags byte of
# the other-settings reply (bit 4 inverts the auto-run direction; end switch off).
OWN_PROFILE = dict(max_speed=5000, max_accel=3000, max_decel=4000, switch_flags=0x10)


def actions(bench):
    return [c for c in bench.received_codes() if c not in READS]


def le32(command, position):
    return int.from_bytes(command[position:position + 4], "little", signed=True)


def told(caplog, level):
    return [r.getMessage() for r in caplog.records
            if r.name.startswith("zorvek88") and r.levelno == level]


def saved_value(path, group, key):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path)
    return parser[group][key]


# --- Read before acting -----------------------------------------------------------

@pytest.mark.parametrize("mode_byte, mode", [(6, "auto-run"), (5, "BINx"), (3, "DC-motor")])
def test_set_speed_on_a_fresh_module_follows_its_own_mode(bench, mode_byte, mode):
    bench.store(mode_byte=mode_byte)
    with zorvek88.Module() as module:
        bench.clear_received()
        with pytest.raises(zorvek88.FailedError, match=mode) as raised:
            module.set_speed(1000)
        assert raised.value.exit_code == 3
        assert SPEED not in bench.received_codes()


@pytest.mark.parametrize("mode_byte, allowed", [(DC_MOTOR, True), (6, False), (1, False)])
def test_set_pwm_on_a_fresh_module_follows_its_own_mode(bench, mode_byte, allowed):
    bench.store(mode_byte=mode_byte)
    with zorvek88.Module() as module:
        bench.clear_received()
        if allowed:
            module.set_pwm(30, 40)
            assert actions(bench) == [PWM]
        else:
            with pytest.raises(zorvek88.FailedError, match="DC-motor"):
                module.set_pwm(30, 40)
            assert PWM not in bench.received_codes()


# --- Set home ------------------------------------------------------------------------

def test_set_home_refused_in_dc_motor_mode(bench):
    bench.store(mode_byte=DC_MOTOR)
    bench.hold_target(1500)
    with zorvek88.Module() as module:
        bench.clear_received()
        with pytest.raises(zorvek88.FailedError, match="DC-motor") as raised:
            module.set_home()
        assert raised.value.exit_code == 3
        assert TRAJECTORY not in bench.received_codes() and HOME not in bench.received_codes()


@pytest.mark.parametrize("mode_byte, mode_flags", [(1, 0), (5, BINX_FLAG), (6, AUTO_RUN_FLAG)])
def test_set_home_puts_a_held_target_to_zero_as_the_module_holds_the_rest(bench, mode_byte,
                                                                          mode_flags):
    bench.store(mode_byte=mode_byte, **OWN_PROFILE)
    bench.hold_target(1500)
    with zorvek88.Module() as module:
        bench.clear_received()
        module.set_home()
        assert actions(bench) == [TRAJECTORY, HOME]
        sent = bench.last_command(TRAJECTORY)
        assert le32(sent, TRAJ_TARGET) == 0
        assert (le32(sent, TRAJ_MAX_SPEED), le32(sent, TRAJ_MAX_ACCEL),
                le32(sent, TRAJ_MAX_DECEL)) == (5000, 3000, 4000)
        assert sent[TRAJ_SWITCHES] == INVERT_FLAG
        assert sent[TRAJ_MODES] == mode_flags


def test_set_home_after_a_move_of_an_earlier_connection(bench):
    with zorvek88.Module() as module:
        module.enable()
        module.move_to(1500)
    with zorvek88.Module() as module:
        bench.clear_received()
        module.set_home()
        assert actions(bench) == [TRAJECTORY, HOME]
        assert le32(bench.last_command(TRAJECTORY), TRAJ_TARGET) == 0
        assert bench.motion["target"] == 0


def test_set_home_with_the_target_at_zero_sends_only_home(module, bench):
    module.enable()
    module.move_to(1500)
    module.set_home()
    bench.clear_received()
    module.set_home()
    assert actions(bench) == [HOME]


# --- Refused commands ----------------------------------------------------------------

@pytest.mark.parametrize("args, field", [
    ((150, 0), r"duty.?a"),
    ((10, -101), r"duty.?b"),
    ((10, 0, 0), r"frequency"),
])
def test_set_pwm_outside_the_valid_set_raises(bench, args, field):
    bench.store(mode_byte=DC_MOTOR)
    with zorvek88.Module() as module:
        bench.clear_received()
        with pytest.raises(zorvek88.FailedError, match=re.compile(field, re.I)) as raised:
            module.set_pwm(*args)
        assert raised.value.exit_code == 3
        assert PWM not in bench.received_codes()


def test_move_to_with_a_profile_above_the_table_sends_it_held(bench):
    bench.store(max_speed=7000000)
    with zorvek88.Module() as module:
        module.enable()
        bench.clear_received()
        assert module.move_to(500, wait=False) == 500
        assert actions(bench) == [TRAJECTORY]
        assert le32(bench.last_command(TRAJECTORY), TRAJ_MAX_SPEED) == 6000000
        module.stop()


# --- PWMMode clears BINxButtonsMode -----------------------------------------------------

@pytest.mark.parametrize("how", ["dict", "file"])
def test_pwm_mode_clears_binx_buttons_mode(module, bench, tmp_path, how):
    bench.clear_received()
    if how == "dict":
        module.write_settings({"PWMMode": True, "BINxButtonsMode": True})
    else:
        path = tmp_path / "pwm-binx.zvs"
        path.write_text("[DriverSettings]\nPWMMode=true\nBINxButtonsMode=true\n")
        module.load_settings(str(path))
        module.write_settings()
    modes = [command[MODE_BYTE] for command in bench.received_commands(WRITE_VALUES)]
    assert modes and set(modes) == {DC_MOTOR}
    read = module.read_settings()
    assert (read.PWMMode, read.BINxButtonsMode) == (True, False)


# --- Records belong to one connection ----------------------------------------------------

def test_a_module_opened_after_another_shows_its_own_name():
    zorvek88.reset()
    first, second = zorvek88.plug(name="Axis A"), zorvek88.plug(name="Axis B")
    second.set_firmware("bootloader")
    with zorvek88.Module(first.serial) as module:
        assert module.name == "Axis A"
    with zorvek88.Module(second.serial) as module:
        assert module.name != "Axis A"
        assert module.status()["name"] != "Axis A"
    zorvek88.reset()


@pytest.mark.parametrize("first_mode, second_mode, refused", [
    (DC_MOTOR, 1, None),
    (1, 6, "auto-run"),
    (6, DC_MOTOR, "DC-motor"),
])
def test_mode_checks_use_the_module_opened_now(first_mode, second_mode, refused):
    zorvek88.reset()
    first, second = zorvek88.plug(), zorvek88.plug()
    first.store(mode_byte=first_mode)
    second.store(mode_byte=second_mode)
    with zorvek88.Module(first.serial) as module:
        module.read_settings()
    with zorvek88.Module(second.serial) as module:
        second.clear_received()
        if refused:
            with pytest.raises(zorvek88.FailedError, match=refused):
                module.set_speed(1000)
            assert SPEED not in second.received_codes()
        else:
            module.set_speed(1000)
            assert actions(second) == [SPEED]
    zorvek88.reset()


def test_duties_of_a_closed_module_are_not_sent_to_the_next():
    zorvek88.reset()
    first, second = zorvek88.plug(), zorvek88.plug()
    first.store(mode_byte=DC_MOTOR)
    with zorvek88.Module(first.serial) as module:
        module.set_pwm(30, 40)
    with zorvek88.Module(second.serial) as module:
        second.clear_received()
        module.write_settings({"PWMMode": True})
        assert PWM not in second.received_codes()
        assert WRITE_VALUES in second.received_codes()
    zorvek88.reset()


# --- A values reply gets the trajectory rules ------------------------------------------------

@pytest.mark.parametrize("stored, key, expected", [
    (dict(max_speed=5000), "RequestedSpeed", 5000),
    (dict(max_speed=5000, switch_flags=0x13), "RequestedSpeed", -5000),
    (dict(max_speed=7000000), "MaxSpeed", 6000000),
    (dict(max_accel=6000000), "MaxAccel", 5000000),
])
@pytest.mark.parametrize("how", ["read_settings", "save_settings"])
def test_values_reply_gets_the_trajectory_rules(bench, tmp_path, stored, key, expected, how):
    bench.store(**stored)
    with zorvek88.Module() as module:
        if how == "read_settings":
            assert getattr(module.read_settings(), key) == expected
        else:
            path = tmp_path / "saved.zvs"
            module.save_settings(str(path))
            assert int(saved_value(path, "TrajectorySettings", key)) == expected
            assert zorvek88.check_settings(str(path)) == []


# --- What the operator would be told -------------------------------------------------------

def test_pwm_safety_texts_go_to_the_logger(module, bench, caplog):
    caplog.set_level(logging.INFO, logger="zorvek88")
    module.write_settings({"PWMMode": True})
    assert any("Please make sure DC motor is connected to output terminals!!! "
               "Driver will be stopped." in text for text in told(caplog, logging.WARNING))
    caplog.clear()
    module.write_settings({"PWMMode": False})
    assert any("Please make sure STEPPER MOTOR is now connected to output terminals."
               in text for text in told(caplog, logging.WARNING))


def test_a_write_refused_by_the_check_names_the_fields(bench, tmp_path, caplog):
    caplog.set_level(logging.INFO, logger="zorvek88")
    # A reserved step-mode code the module holds, which a file without the
    # key leaves alone.
    bench.store(step_mode=12)
    path = tmp_path / "partial.zvs"
    path.write_text("[DriverSettings]\nFullScaleCurrent=1.5\n")
    with zorvek88.Module() as module:
        module.load_settings(str(path))
        bench.clear_received()
        with pytest.raises(zorvek88.FailedError, match="StepMode") as raised:
            module.write_settings()
        assert raised.value.exit_code == 3
        assert WRITE_VALUES not in bench.received_codes()
    assert any("not written" in text and "StepMode" in text
               for text in told(caplog, logging.INFO))


# --- Write and verify ------------------------------------------------------------------------

@pytest.mark.parametrize("given, sends_trajectory", [
    ({"MaxSpeed": 4000, "MaxAccel": 1500}, True),
    ({"StepMode": 2}, False),
])
def test_write_settings_sends_the_trajectory_it_holds(bench, given, sends_trajectory):
    bench.store(trajectory_answered=True)
    with zorvek88.Module() as module:
        module.enable()
        module.move_to(1500)
        bench.clear_received()
        module.write_settings(given)
        codes = actions(bench)
        assert WRITE_VALUES in codes and SET_NAME in codes and SAVE_VALUES in codes
        assert (TRAJECTORY in codes) == sends_trajectory
        if sends_trajectory:
            assert codes.count(TRAJECTORY) == 1
            sent = bench.last_command(TRAJECTORY)
            # The target the module holds: the motor does not move.
            assert le32(sent, TRAJ_TARGET) == 1500
            assert (le32(sent, TRAJ_MAX_SPEED), le32(sent, TRAJ_MAX_ACCEL)) == (4000, 1500)
            assert module.read_settings().MaxSpeed == 4000
        assert bench.motion["target"] == 1500
        assert bench.motion["position"] == 1500 and bench.motion["speed"] == 0


def test_load_then_write_sends_the_files_trajectory_at_the_held_target(bench, tmp_path):
    bench.store(trajectory_answered=True)
    bench.hold_target(1500)
    path = tmp_path / "profile.zvs"
    path.write_text("[TrajectorySettings]\nMaxSpeed=4000\nMaxAccel=1500\n")
    with zorvek88.Module() as module:
        module.load_settings(str(path))
        bench.clear_received()
        module.write_settings()
        assert actions(bench).count(TRAJECTORY) == 1
        sent = bench.last_command(TRAJECTORY)
        assert le32(sent, TRAJ_TARGET) == 1500
        assert le32(sent, TRAJ_MAX_SPEED) == 4000
    assert bench.motion["position"] == 1500


@pytest.mark.parametrize("fixed, given, named", [
    ("address", {"I2CAddress": 33}, "I2CAddress"),
    ("modbus", {"ModbusConfig": 4}, "ModbusConfig"),
    ("temperature", {"TemperatureLimit": 70}, "TemperatureLimit"),
    ("idle", {"IdleCurrent": 0.8}, "IdleCurrent"),
    ("reduced", {"ReducedCurrent": 0.3}, "ReducedCurrent"),
    ("mode", {"BINxButtonsMode": True}, "BINxButtonsMode|mode byte"),
    ("maxspeed", {"MaxSpeed": 4000}, "MaxSpeed"),
])
def test_write_settings_names_what_did_not_take(bench, fixed, given, named):
    bench.store(trajectory_answered=True)
    bench.fix([fixed])
    with zorvek88.Module() as module:
        with pytest.raises(zorvek88.FailedError, match=named) as raised:
            module.write_settings(given)
        assert raised.value.exit_code == 3


# --- A read is a read ------------------------------------------------------------------------

@pytest.mark.parametrize("call", ["read_settings", "save_settings", "write_settings"])
def test_a_read_after_loading_an_auto_run_file_changes_no_mode(module, bench, tmp_path, call):
    path = tmp_path / "auto.zvs"
    path.write_text("[DriverSettings]\nAutoRunMode=true\n")
    module.load_settings(str(path))
    bench.clear_received()
    if call == "read_settings":
        module.read_settings()
    elif call == "save_settings":
        module.save_settings(str(tmp_path / "saved.zvs"))
    else:
        module.write_settings({"StepMode": 4})
    assert STOP not in bench.received_codes() and HOME not in bench.received_codes()


# --- Timeouts --------------------------------------------------------------------------------

OUTSIDE_THE_CAP = [-1, math.nan, math.inf, 1e12, 24 * 3600 + 1]


@pytest.mark.parametrize("timeout", OUTSIDE_THE_CAP)
def test_move_to_timeout_outside_the_cap(module, bench, timeout):
    module.enable()
    bench.clear_received()
    with pytest.raises(zorvek88.UsageError, match="timeout"):
        module.move_to(100, timeout=timeout)
    assert TRAJECTORY not in bench.received_codes()


@pytest.mark.parametrize("timeout", OUTSIDE_THE_CAP)
def test_stream_timeout_outside_the_cap(module, timeout):
    with pytest.raises(zorvek88.UsageError, match="timeout"):
        next(iter(module.stream(timeout=timeout)))


def test_timeouts_within_the_cap_are_taken(module, bench):
    module.enable()
    assert module.move_to(100, timeout=24 * 3600) == 100
    assert next(iter(module.stream(timeout=24 * 3600))).position_steps == 100


# --- Held values told ------------------------------------------------------------------------

def test_a_held_speed_is_told(module, bench, caplog):
    module.enable()
    assert module.set_speed(4800000) == 252631
    assert any("250000" in text for text in told(caplog, logging.WARNING))
    caplog.clear()
    assert module.set_speed(1000) == 1000
    assert told(caplog, logging.WARNING) == []
    module.set_speed(0)


def test_a_held_target_is_told(module, bench, caplog):
    module.enable()
    assert module.move_to(200000, wait=False) == 100000
    assert any("100000" in text for text in told(caplog, logging.WARNING))
    module.stop()
    caplog.clear()
    assert module.move_to(700) == 700
    assert told(caplog, logging.WARNING) == []
