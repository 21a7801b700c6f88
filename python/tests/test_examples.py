"""The Python examples of docs/python.md, run as a user runs them, and kept the
same as the files in python/examples."""

import csv
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import pytest

EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"
GUIDE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "python.md"


def run(script, *args, cwd):
    return subprocess.run([sys.executable, str(EXAMPLES / script), *args], cwd=cwd,
                          capture_output=True, text=True, timeout=120, env=os.environ.copy())


@pytest.mark.parametrize("script", ["status_json.py", "production_check.py", "live_print.py"])
def test_guide_shows_the_example_as_it_is(script):
    assert (EXAMPLES / script).read_text() in GUIDE.read_text()


def test_production_check(tmp_path):
    # Without a recording named, it goes to a new temporary folder, not into
    # the working folder, and the last line names it.
    done = run("production_check.py", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert list(tmp_path.iterdir()) == []
    head, _, recording = done.stdout.rstrip("\n").rpartition(" reports recorded in ")
    recording = pathlib.Path(recording)
    try:
        assert recording.name == "production-check.csv"
        assert recording.parent.parent == pathlib.Path(tempfile.gettempdir())
        rows = list(csv.DictReader(open(recording, newline="")))
        assert head.endswith(": OK, at 2000 steps, %d" % len(rows))
        assert 150 <= len(rows) <= 210 and rows[-1]["position_steps"] == "2000"
    finally:
        shutil.rmtree(recording.parent, ignore_errors=True)


def test_production_check_with_a_bad_file(tmp_path):
    bad = tmp_path / "bad.zvs"
    bad.write_text("[DriverSettings]\nStepMode=42\n")
    recording = tmp_path / "check.csv"
    done = run("production_check.py", str(bad), str(recording), cwd=tmp_path)
    assert done.returncode == 1
    assert done.stderr.startswith("FAIL: " + str(bad)) and "StepMode=42" in done.stderr
    assert sorted(tmp_path.iterdir()) == [bad]


def test_production_check_records_to_the_named_file(tmp_path):
    recording = tmp_path / "line 4" / "axis.csv"
    recording.parent.mkdir()
    done = run("production_check.py", str(EXAMPLES / "production.zvs"), str(recording), cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    rows = list(csv.DictReader(open(recording, newline="")))
    assert done.stdout.endswith(": OK, at 2000 steps, %d reports recorded in %s\n" % (len(rows), recording))
    assert 150 <= len(rows) <= 210


def test_status_json_and_live_print(tmp_path):
    status = run("status_json.py", cwd=tmp_path)
    assert json.loads(status.stdout)["firmware_version"] == "0x0121"
    live = run("live_print.py", cwd=tmp_path)
    assert live.returncode == 0, live.stderr
    lines = live.stdout.splitlines()
    assert 25 <= len(lines) <= 31 and "2000 steps/s" in lines[-1]
