"""status(), stream() and record() against what the virtual module sends and
what the command line prints and writes."""

import csv
import json

import pytest

import zorvek88.sim as zorvek88


def key_tree(value):
    if isinstance(value, dict):
        return {k: key_tree(v) for k, v in value.items()}
    return None


def test_status_has_the_keys_of_the_command_line(module, cmd_sim):
    done = cmd_sim("--status", "--json")
    assert done.returncode == 0, done.stderr
    printed = json.loads(done.stdout)
    assert key_tree(module.status()) == key_tree(printed)


@pytest.mark.parametrize("volts, power_ok", [(24.0, True), (12.5, True), (7.0, False)])
def test_status_follows_the_supply(bench, volts, power_ok):
    bench.supply_voltage = volts
    with zorvek88.Module() as opened:
        status = opened.status()
    assert (status["supply_voltage_v"], status["power_ok"]) == (volts, power_ok)
    assert isinstance(status["supply_voltage_v"], float)


def test_status_shows_inputs_and_faults(module, bench):
    bench.set_input("bin1", True)
    bench.set_fault("overcurrent_b", True)
    report = next(iter(module.stream()))  # one report sent after the change
    assert report.input_bin1 and report.fault_flags == 0x04
    status = module.status()
    assert status["inputs"]["bin1"] and status["faults"]["overcurrent_b"]
    assert status["fault_flags"] == 0x04
    assert bench.faults["overcurrent_b"] and bench.inputs["bin1"]


def test_stream_reports_have_the_csv_columns(module, tmp_path):
    path = tmp_path / "two.csv"
    rows = module.record(str(path), 0.3)
    with open(path, newline="") as f:
        table = list(csv.reader(f))
    assert table[0] == list(zorvek88.Report._fields)
    assert len(table) == rows + 1 and rows >= 20
    stream = module.stream()
    reports = [next(stream) for _ in range(10)]
    times = [r.time_s for r in reports]
    assert times == sorted(times) and len(set(times)) == 10
    assert reports[-1].supply_voltage_v == float(table[-1][1])


def test_record_writes_what_the_command_line_writes(module, cmd_sim, tmp_path):
    ours, theirs = tmp_path / "ours.csv", tmp_path / "theirs.csv"
    module.record(str(ours), 0.5)
    done = cmd_sim("--record", str(theirs), "--seconds", "0.5")
    assert done.returncode == 0, done.stderr
    ours_rows = list(csv.reader(open(ours, newline="")))
    theirs_rows = list(csv.reader(open(theirs, newline="")))
    assert ours_rows[0] == theirs_rows[0]
    # Same module state, same values past the time column.
    assert ours_rows[5][1:] == theirs_rows[5][1:]


def test_unplug_during_stream(module, bench):
    stream = module.stream()
    for _ in range(5):
        next(stream)
    bench.unplug()
    with pytest.raises(zorvek88.ModuleLostError, match="lost during stream"):
        for _ in range(100):  # what had queued before the unplug comes first
            next(stream)


def test_stream_without_reports_times_out(module, bench):
    bench.set_silent(True)
    stream = module.stream(timeout=0.2)
    with pytest.raises(zorvek88.FailedError, match="sent no real-time data"):
        for _ in range(100):
            next(stream)
