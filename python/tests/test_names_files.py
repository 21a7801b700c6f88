"""A module's name goes back as the module holds it; output files are written
fresh (checked first, the mode and links kept, an older file kept on a
failure)."""

import os
import re
import resource
import signal
import stat

import pytest

import zorvek88.sim as zorvek88

SET_NAME = 192
SUED = "Süd".encode()  # the bytes the module holds
SUED_AS_READ = SUED.decode("latin-1")  # its name reply shows one character a byte: "SÃ¼d"


def name_payload(bench):
    """The bytes of the last command 192, up to the first 0."""
    report = bench.last_command(SET_NAME)
    assert report is not None
    return report[3:].split(b"\0")[0]


@pytest.fixture
def named():
    """A module that holds the name "Süd" (UTF-8), open."""
    zorvek88.reset()
    bench = zorvek88.plug(name="Süd")
    with zorvek88.Module() as module:
        yield module, bench
    zorvek88.reset()


@pytest.mark.parametrize("write", [
    "partial write",
    "saved file loaded and written",
    "the name as read",
    "all settings as read",
])
def test_unchanged_name_goes_back_as_the_module_holds_it(named, tmp_path, write):
    module, bench = named
    assert module.read_settings().DriverName == SUED_AS_READ
    for _ in range(2):  # a second write sends the same bytes: the name does not grow
        bench.clear_received()
        if write == "partial write":
            module.write_settings({"StepMode": 4})
        elif write == "saved file loaded and written":
            module.save_settings(str(tmp_path / "named.zvs"))
            module.load_settings(str(tmp_path / "named.zvs"))
            module.write_settings()
        elif write == "the name as read":
            module.write_settings({"DriverName": SUED_AS_READ})
        else:
            module.write_settings(module.read_settings())
        assert name_payload(bench) == SUED
        assert bench.name == "Süd"
        assert module.read_settings().DriverName == SUED_AS_READ


@pytest.mark.parametrize("name, sent", [
    ("Nord", b"Nord"),
    ("Süd", SUED),  # typed as the module means it: the same bytes
    ("Ost…", "Ost…".encode()),
])
def test_changed_name_goes_out_as_utf8(named, name, sent):
    module, bench = named
    module.write_settings({"DriverName": name})
    assert name_payload(bench) == sent
    assert bench.name == name


@pytest.mark.parametrize("call", ["save_settings", "record"])
def test_output_path_is_checked_before_the_module_is_touched(module, bench, call):
    # A writable file in a folder that takes no new file: the fresh file
    # could not be made beside it.
    bench.clear_received()
    with pytest.raises(zorvek88.UsageError,
                       match=re.escape("cannot write /proc/self/comm: the folder /proc/self "
                                       "takes no new file")) as raised:
        if call == "record":
            module.record("/proc/self/comm", 0.2)
        else:
            module.save_settings("/proc/self/comm")
    assert raised.value.exit_code == 1
    assert bench.received_codes() == []


def write_output(module, call, path):
    if call == "record":
        module.record(str(path), 0.2)
    else:
        module.save_settings(str(path))


@pytest.mark.parametrize("call", ["save_settings", "record"])
def test_output_file_keeps_its_mode_and_link(module, tmp_path, call):
    target = tmp_path / "kept.out"
    target.write_text("old\n")
    target.chmod(0o600)
    link = tmp_path / "link.out"
    link.symlink_to("kept.out")
    write_output(module, call, link)
    assert link.is_symlink() and os.readlink(link) == "kept.out"
    assert target.read_text().startswith("time_s," if call == "record" else "[DriverSettings]")
    assert stat.S_IMODE(target.stat().st_mode) == 0o600
    assert sorted(p.name for p in tmp_path.iterdir()) == ["kept.out", "link.out"]


@pytest.mark.parametrize("call", ["save_settings", "record"])
def test_new_output_file_gets_the_mode_of_any_new_file(module, tmp_path, call):
    before = os.umask(0o027)
    try:
        write_output(module, call, tmp_path / "new.out")
    finally:
        os.umask(before)
    assert stat.S_IMODE((tmp_path / "new.out").stat().st_mode) == 0o640


@pytest.fixture
def full_disk():
    """While it lasts, no file of this process grows past 64 bytes: a write
    beyond fails as on a full disk."""
    def limit():
        previous = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
        resource.setrlimit(resource.RLIMIT_FSIZE, (64, hard))
        restore.append(lambda: (resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard)),
                                signal.signal(signal.SIGXFSZ, previous)))
    restore = []
    yield limit
    for undo in restore:
        undo()


@pytest.mark.parametrize("call", ["save_settings", "record"])
def test_failed_write_keeps_the_old_file(module, tmp_path, full_disk, call):
    path = tmp_path / "kept.out"
    path.write_text("old\n")
    module.read_settings()  # the module's values are in before the disk fills
    full_disk()
    with pytest.raises(zorvek88.FailedError, match="kept.out"):
        write_output(module, call, path)
    assert path.read_text() == "old\n"
    assert [p.name for p in tmp_path.iterdir()] == ["kept.out"]
