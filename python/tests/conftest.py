"""Fixtures on the virtual bus: each test starts with an empty bus and leaves
no module open."""

import os
import subprocess

import pytest

import zorvek88.sim as zorvek88


@pytest.fixture
def bench():
    """One virtual module on an empty bus."""
    zorvek88.reset()
    yield zorvek88.plug()
    zorvek88.reset()


@pytest.fixture
def benches():
    """Two virtual modules on an empty bus, each with a serial and a name of its own."""
    zorvek88.reset()
    yield [zorvek88.plug(), zorvek88.plug()]
    zorvek88.reset()


@pytest.fixture
def module(bench):
    """The virtual module, open."""
    with zorvek88.Module() as opened:
        yield opened


@pytest.fixture
def cmd_sim():
    """Runs zorvek88-cmd-sim (the command line on its own virtual module)."""
    program = os.environ.get("ZORVEK88_CMD_SIM")
    if not program:
        pytest.skip("ZORVEK88_CMD_SIM is not set (CTest sets it)")

    def run(*args):
        return subprocess.run([program, *args], capture_output=True, text=True, timeout=60)

    return run
