"""What a rig engineer's script relies on: Ctrl-C, fresh data, threads, errors
and strict settings, on the virtual module."""

import csv
import pathlib
import os
import signal
import threading
import time

import pytest

import zorvek88.sim as zorvek88

STOP, SPEED = 178, 144


def interrupt_after(seconds):
    """Sends this process a SIGINT (Ctrl-C) from a timer."""
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


def test_ctrl_c_during_move_to_stops_the_move(module, bench):
    module.enable()
    bench.clear_received()
    interrupt_after(0.3)
    with pytest.raises(KeyboardInterrupt):
        module.move_to(90000)  # nine seconds at the factory profile
    assert bench.received_codes()[-1] == STOP
    stream = module.stream()
    for _ in range(200):  # the module brakes to a stand
        if next(stream).speed_steps_per_s == 0:
            break
    assert 0 < module.status()["position_steps"] < 90000
    module.move_to(0)  # the module goes on working


def test_ctrl_c_during_record_ends_the_recording(module, tmp_path):
    path = tmp_path / "hour.csv"
    interrupt_after(0.5)
    with pytest.raises(KeyboardInterrupt):
        module.record(str(path), 3600)
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == list(zorvek88.Report._fields) and len(rows) > 1
    assert module.status()["serial"] == module.serial


def test_ctrl_c_during_a_stream_wait(module, bench):
    bench.set_silent(True)
    stream = module.stream(timeout=60)
    interrupt_after(0.3)
    with pytest.raises(KeyboardInterrupt):
        next(stream)


@pytest.mark.parametrize("start, leave_by_exception, stop", [
    (lambda m: m.set_speed(2000), True, SPEED),
    (lambda m: m.move_to(90000, wait=False), True, STOP),
    (lambda m: m.set_speed(2000), False, None),
    (lambda m: m.move_to(90000, wait=False), False, None),
])
def test_leaving_with_by_an_exception_stops_the_motor(bench, start, leave_by_exception, stop):
    class ScriptFailure(Exception):
        pass

    with pytest.raises(ScriptFailure) if leave_by_exception else _no_error():
        with zorvek88.Module() as opened:
            opened.enable()
            start(opened)
            stream = opened.stream()
            while next(stream).speed_steps_per_s == 0:
                pass  # until the module reports the motor running
            bench.clear_received()
            if leave_by_exception:
                raise ScriptFailure()
    assert bench.received_codes() == ([stop] if stop else [])
    with zorvek88.Module() as again:
        stream = again.stream()
        for _ in range(300):  # braking takes its time
            if next(stream).speed_steps_per_s == 0:
                break
        assert (next(stream).speed_steps_per_s == 0) == (stop is not None)


class _no_error:
    def __enter__(self):
        return self

    def __exit__(self, *exc):
        return False


def test_status_after_idle_is_the_modules_own_position(module, bench):
    module.enable()
    module.move_to(3000, wait=False)
    while bench.motion["position"] != 3000 or bench.motion["speed"] != 0:
        time.sleep(0.05)  # the script is busy elsewhere; the module arrives
    time.sleep(1.0)
    assert module.status()["position_steps"] == 3000


def test_stream_starts_at_its_call_with_monotonic_stamps(module):
    before = time.monotonic()
    stream = module.stream()
    reports = [next(stream) for _ in range(5)]
    after = time.monotonic()
    assert all(before <= r.monotonic_s <= after for r in reports)
    assert [r.monotonic_s for r in reports] == sorted(r.monotonic_s for r in reports)
    time.sleep(1.5)  # a slow consumer: the reports wait for it
    more = [next(stream) for _ in range(150)]
    assert stream.lost == 0
    assert more[0].monotonic_s < more[0].monotonic_s + 1.0 < time.monotonic()


def test_status_from_other_threads_during_move_to(module, bench):
    module.enable()
    errors, counts = [], []

    def poll():
        n = 0
        for _ in range(300):
            try:
                assert module.status()["serial"] == bench.serial
                n += 1
            except Exception as error:  # collected for the main thread
                errors.append(error)
        counts.append(n)

    pollers = [threading.Thread(target=poll) for _ in range(2)]
    for t in pollers:
        t.start()
    module.move_to(8000)
    for t in pollers:
        t.join()
    assert errors == [] and counts == [300, 300]
    assert module.status()["position_steps"] == 8000


def test_two_modules_moved_from_two_threads(benches):
    targets = {benches[0].serial: 2500, benches[1].serial: 4000}
    errors = []

    def axis(serial):
        try:
            with zorvek88.Module(serial=serial) as opened:  # opened in this thread
                opened.enable()
                opened.move_to(targets[serial])
        except Exception as error:  # collected for the main thread
            errors.append(error)

    workers = [threading.Thread(target=axis, args=(s,)) for s in targets]
    for t in workers:
        t.start()
    for t in workers:
        t.join()
    assert errors == []
    assert {b.serial: b.motion["position"] for b in benches} == targets


def test_module_opened_in_a_worker_thread_used_from_the_main_thread(bench):
    opened = []
    worker = threading.Thread(target=lambda: opened.append(zorvek88.Module()))
    worker.start()
    worker.join()
    with opened[0] as module:
        module.enable()
        module.move_to(1200)
        assert next(module.stream()).position_steps == 1200


def test_a_stream_of_a_module_closed_by_another_thread(module):
    stream = module.stream()
    next(stream)
    threading.Thread(target=module.close).start()
    with pytest.raises(zorvek88.UsageError, match="closed"):
        for _ in range(1000):
            next(stream)


def test_errors_carry_the_serial(module, bench):
    with pytest.raises(zorvek88.TimeoutError) as raised:
        module.move_to(50000, timeout=0.05)
    error = raised.value
    assert isinstance(error, zorvek88.FailedError) and isinstance(error, TimeoutError)
    assert error.serial == bench.serial and bench.serial in str(error)
    assert error.exit_code == 3
    module.stop()
    bench.set_silent(True)
    with pytest.raises(TimeoutError, match="sent no real-time data"):
        next(module.stream(timeout=0.1))


def test_errors_without_a_module_have_no_serial(benches):
    with pytest.raises(zorvek88.ChooseModuleError, match=r"Module\(serial=\.\.\.\)") as raised:
        zorvek88.Module()
    assert raised.value.serial is None
    zorvek88.reset()
    with pytest.raises(zorvek88.NoModuleError) as raised:
        zorvek88.Module()
    assert raised.value.serial is None


@pytest.mark.parametrize("call, message", [
    (lambda m: m.set_speed(1000.0), "set_speed(): steps_per_s must be int, not float (1000.0)"),
    (lambda m: m.move_to("10"), "move_to(): position must be int, not str ('10')"),
    (lambda m: m.stream(timeout="1"), "stream(): timeout must be Optional[float], not str"),
    (lambda m: zorvek88.Module(serial=5), "__init__(): serial must be Optional[str], not int"),
])
def test_argument_type_errors_are_one_line(module, call, message):
    with pytest.raises(TypeError) as raised:
        call(module)
    assert str(raised.value).startswith(message) and "\n" not in str(raised.value)


def test_repr_and_docstrings(module, bench):
    assert repr(module) == f"<zorvek88.Module serial='{bench.serial}' open>"
    stream = module.stream()
    assert repr(stream) == f"<zorvek88.ReportStream serial='{bench.serial}' lost=0>"
    module.close()
    assert repr(module) == f"<zorvek88.Module serial='{bench.serial}' closed>"
    for cls in (zorvek88.Module, zorvek88.ReportStream):
        for name in [n for n in dir(cls) if not n.startswith("_")] + ["__next__", "__enter__"]:
            if hasattr(cls, name):
                assert getattr(cls, name).__doc__, f"{cls.__name__}.{name}"


@pytest.mark.parametrize("key, given, taken", [
    ("EnableEndSwitch", True, True),
    ("EnableEndSwitch", 0, False),
    ("EnableEndSwitch", 1, True),
    ("MaxSpeed", 4000.0, 4000),
    ("MaxSpeed", "4000", 4000),
    ("FullScaleCurrent", 2, 2.0),
    ("StepMode", 3, 3),
    ("StepMode", "Half step", 1),
    ("StepMode", "1/256 step", 8),
    ("PredriverSpeed", "slowest", 3),
    ("DriverName", "Axis 2", "Axis 2"),
])
def test_settings_take_values_of_their_kind(key, given, taken):
    settings = zorvek88.Settings(**{key: given})
    assert getattr(settings, key) == taken and type(getattr(settings, key)) is type(taken)


@pytest.mark.parametrize("key, given", [
    ("EnableEndSwitch", "false"),
    ("EnableEndSwitch", 2),
    ("MaxSpeed", 4.7),
    ("MaxSpeed", "fast"),
    ("MaxSpeed", True),
    ("FullScaleCurrent", "much"),
    ("StepMode", "Quarter step"),
    ("DriverName", 7),
])
def test_settings_refuse_values_of_another_kind(key, given):
    settings = zorvek88.Settings()
    with pytest.raises(zorvek88.BadSettingsError, match=f"Settings.{key}"):
        setattr(settings, key, given)
    assert getattr(settings, key) is None


def test_list_keys_document_their_texts():
    assert "'Half step'" in type(zorvek88.Settings()).StepMode.__doc__
    assert "'Slowest'" in type(zorvek88.Settings()).PredriverSpeed.__doc__


def test_settings_given_as_list_texts_are_written(module, bench):
    module.write_settings({"StepMode": "1/8 step"})
    assert module.read_settings().StepMode == 3


def test_the_package_is_typed():
    folder = pathlib.Path(zorvek88.__file__).parent
    for name in ["py.typed", "__init__.pyi", "sim.pyi", "_native.pyi", "_virtual.pyi",
                 "report.pyi", "settings.pyi"]:
        assert (folder / name).is_file(), name
    report = (folder / "report.pyi").read_text()
    assert all(f"    {field}: " in report for field in zorvek88.Report._fields)
    assert "monotonic_s: float" in report
    settings = (folder / "settings.pyi").read_text()
    assert "def EnableEndSwitch(self) -> Optional[bool]" in settings
    assert "def read_settings(self) -> Settings" in (folder / "_virtual.pyi").read_text()
