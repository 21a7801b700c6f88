"""Opening and closing modules, and the errors of each way it can fail."""

import json
import subprocess
import sys
import textwrap

import pytest

import zorvek88 as native
import zorvek88.sim as zorvek88


def test_list_modules_names_every_virtual_module():
    zorvek88.reset()
    plugged = [zorvek88.plug(name="first"), zorvek88.plug(name="second")]
    listed = zorvek88.list_modules()
    assert [m["serial"] for m in listed] == [p.serial for p in plugged]
    for entry in listed:
        assert entry == {"serial": entry["serial"], "product": "Zorvek88",
                         "firmware_version": "0x0121", "mode": "application"}
    plugged[0].set_firmware("bootloader")
    assert zorvek88.list_modules()[0]["mode"] == "boot loader"
    zorvek88.reset()


def test_list_modules_on_usb_is_json():
    # No module is plugged into this machine's USB; the call works all the same.
    assert isinstance(json.loads(json.dumps(native.list_modules())), list)


def test_no_module():
    zorvek88.reset()
    with pytest.raises(zorvek88.NoModuleError, match="no Zorvek88 module found") as raised:
        zorvek88.Module()
    assert raised.value.exit_code == 2


def test_two_modules_without_a_serial_names_them():
    zorvek88.reset()
    a, b = zorvek88.plug(), zorvek88.plug()
    with pytest.raises(zorvek88.ChooseModuleError) as raised:
        zorvek88.Module()
    assert a.serial in str(raised.value) and b.serial in str(raised.value)
    assert raised.value.exit_code == 1
    with zorvek88.Module(serial=b.serial) as opened:
        assert opened.serial == b.serial
    zorvek88.reset()


def test_serial_not_found(bench):
    with pytest.raises(zorvek88.NotFoundError, match="module 0x1 not found") as raised:
        zorvek88.Module("0x1")
    assert isinstance(raised.value, zorvek88.NoModuleError)


def test_one_module_open_at_a_time(module):
    with pytest.raises(zorvek88.UsageError, match="open already"):
        zorvek88.Module()


def test_properties(bench):
    zorvek88.reset()
    plugged = zorvek88.plug(name="Line 3 axis")
    with zorvek88.Module() as opened:
        assert (opened.serial, opened.name, opened.firmware_version) == (
            plugged.serial, "Line 3 axis", "0x0121")


def test_closed_on_exception_and_reopened(bench):
    with pytest.raises(RuntimeError):
        with zorvek88.Module() as opened:
            assert bench.open_handles == 1
            raise RuntimeError("script failure")
    assert opened.closed and bench.open_handles == 0
    with pytest.raises(zorvek88.UsageError, match="closed"):
        opened.status()
    with zorvek88.Module() as again:
        assert again.status()["serial"] == bench.serial


def test_closed_at_interpreter_exit():
    # The exit hook registered first runs last: after the binding's own.
    script = textwrap.dedent("""
        import atexit
        atexit.register(lambda: print("handles at exit", bench.open_handles))
        import zorvek88.sim as zorvek88
        bench = zorvek88.plug()
        module = zorvek88.Module()
        print("handles open", bench.open_handles)
    """)
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:2] == ["handles open 1", "handles at exit 0"]
