"""Two modules open at once in one script: each its own session, commands and stream."""

import pytest

import zorvek88.sim as zorvek88

ENABLE, RESET_FAULTS, TRAJECTORY, STOP = 161, 134, 177, 178


def test_plugged_modules_differ_in_serial_and_name():
    zorvek88.reset()
    plugged = [zorvek88.plug() for _ in range(4)]
    assert len({p.serial for p in plugged}) == 4
    assert len({p.name for p in plugged}) == 4
    zorvek88.reset()


def test_without_a_serial_the_choice_is_asked_for(benches):
    with pytest.raises(zorvek88.ChooseModuleError) as raised:
        zorvek88.Module()
    message = str(raised.value)
    assert all(b.serial in message for b in benches)
    assert "Module(serial=...)" in message


def test_each_module_receives_only_its_own_commands(benches):
    a, b = benches
    with zorvek88.Module(serial=a.serial) as first, zorvek88.Module(serial=b.serial) as second:
        assert (first.serial, second.serial) == (a.serial, b.serial)
        assert (first.name, second.name) == (a.name, b.name)
        first.enable()
        second.enable()
        a.clear_received()
        b.clear_received()
        first.move_to(1200, wait=False)
        second.move_to(700)
        first.move_to(1200)  # waits for the first one's arrival
        assert (a.motion["target"], b.motion["target"]) == (1200, 700)
        assert (first.status()["position_steps"], second.status()["position_steps"]) == (1200, 700)
        assert (a.motion["position"], b.motion["position"]) == (1200, 700)
        assert len(a.received_commands(TRAJECTORY)) == 2
        assert len(b.received_commands(TRAJECTORY)) == 1

        # One call on one module: the other hears nothing of it.
        for call, code in [("reset_faults", RESET_FAULTS), ("stop", STOP)]:
            for acting, bench, other in [(first, a, b), (second, b, a)]:
                bench.clear_received()
                other.clear_received()
                getattr(acting, call)()
                assert code in bench.received_codes()
                assert code not in other.received_codes()


def test_two_streams_and_one_closed_while_the_other_streams_on(benches):
    a, b = benches
    first = zorvek88.Module(serial=a.serial)
    second = zorvek88.Module(serial=b.serial)
    try:
        first.enable()
        second.enable()
        first.move_to(300)
        second.move_to(900)
        streams = first.stream(), second.stream()
        for _ in range(20):  # read in one loop, as a script watching two axes does
            ra, rb = next(streams[0]), next(streams[1])
            assert (ra.position_steps, rb.position_steps) == (300, 900)
        first.close()
        assert first.closed and not second.closed
        assert (a.open_handles, b.open_handles) == (0, 1)
        later = [next(streams[1]) for _ in range(20)]
        assert all(r.position_steps == 900 for r in later)
        assert later[-1].time_s > later[0].time_s
        with pytest.raises(zorvek88.UsageError, match="closed"):
            next(streams[0])
        assert second.status()["serial"] == b.serial
    finally:
        first.close()
        second.close()


def test_a_module_open_already_is_refused(benches):
    a, b = benches
    with zorvek88.Module(serial=a.serial) as opened:
        with pytest.raises(zorvek88.UsageError, match=f"module {a.serial} is open already in "
                                                      "this program") as raised:
            zorvek88.Module(serial=a.serial)
        assert not isinstance(raised.value, zorvek88.ChooseModuleError)
        assert a.open_handles == 1
        assert opened.status()["serial"] == a.serial  # the first hold goes on
        with zorvek88.Module(serial=b.serial) as other:
            assert other.serial == b.serial
