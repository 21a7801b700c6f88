"""The README's Python examples, run as a user runs them, and kept the same as
the files in python/examples."""

import csv
import json
import os
import pathlib
import subprocess
import sys

import pytest

EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"
README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def run(script, *args, cwd):
    return subprocess.run([sys.executable, str(EXAMPLES / script), *args], cwd=cwd,
                          capture_output=True, text=True, timeout=120, env=os.environ.copy())


@pytest.mark.parametrize("script", ["status_json.py", "production_check.py", "live_print.py"])
def test_readme_shows_the_example_as_it_is(script):
    assert (EXAMPLES / script).read_text() in README.read_text()


def test_production_check(tmp_path):
    done = run("production_check.py", cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.endswith(": OK, at 2000 steps, %s reports recorded\n" % (
        sum(1 for _ in open(tmp_path / "production-check.csv")) - 1))
    rows = list(csv.DictReader(open(tmp_path / "production-check.csv", newline="")))
    assert 150 <= len(rows) <= 210 and rows[-1]["position_steps"] == "2000"


def test_production_check_with_a_bad_file(tmp_path):
    bad = tmp_path / "bad.zvs"
    bad.write_text("[DriverSettings]\nStepMode=42\n")
    done = run("production_check.py", str(bad), cwd=tmp_path)
    assert done.returncode == 1
    assert done.stderr.startswith("FAIL: " + str(bad)) and "StepMode=42" in done.stderr
    assert not (tmp_path / "production-check.csv").exists()


def test_status_json_and_live_print(tmp_path):
    status = run("status_json.py", cwd=tmp_path)
    assert json.loads(status.stdout)["firmware_version"] == "0x0121"
    live = run("live_print.py", cwd=tmp_path)
    assert live.returncode == 0, live.stderr
    lines = live.stdout.splitlines()
    assert 25 <= len(lines) <= 31 and "2000 steps/s" in lines[-1]
