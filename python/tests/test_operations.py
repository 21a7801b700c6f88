"""Each operation once, checked by what reaches the virtual module."""

import pytest

import zorvek88.sim as zorvek88

ENABLE, STOP, HOME, RESET_FAULTS, SPEED, PWM, TRAJECTORY = 161, 178, 179, 134, 144, 176, 177
WRITE_VALUES, SAVE_VALUES, SET_NAME, RESTART = 128, 130, 192, 2


def sent(bench, action):
    bench.clear_received()
    result = action()
    return result, [c for c in bench.received_codes() if c not in (129, 136, 193, 160)]


@pytest.mark.parametrize("call, codes", [
    ("enable", [ENABLE]),
    ("sleep", [ENABLE]),
    ("stop", [STOP]),
    ("reset_faults", [RESET_FAULTS]),
])
def test_plain_commands(module, bench, call, codes):
    assert sent(bench, getattr(module, call))[1] == codes


def test_enable_and_sleep_reach_the_driver(module, bench):
    module.enable()
    next(iter(module.stream()))
    assert module.status()["driver_status"] != 1  # no longer asleep
    module.sleep()
    stream = module.stream()
    next(stream), next(stream)
    assert module.status()["driver_status_text"] == "Driver Disabled (Sleep)"


def test_set_speed(module, bench):
    module.enable()
    produced, codes = sent(bench, lambda: module.set_speed(1000))
    assert codes == [SPEED] and abs(produced - 1000) <= 1
    assert bench.last_command(SPEED) is not None


def test_move_to_waits_for_arrival(module, bench):
    module.enable()
    _, codes = sent(bench, lambda: module.move_to(1500))
    assert codes == [TRAJECTORY]
    assert bench.motion["target"] == 1500
    assert module.status()["position_steps"] == 1500 == bench.motion["position"]


@pytest.mark.parametrize("asked, target", [(200000, 100000), (-50, 0), (700, 700)])
def test_move_to_holds_the_target_within_the_soft_limits(module, bench, asked, target):
    # The factory's soft limits are 0 and 100000, as the window's target box holds them.
    module.enable()
    assert module.move_to(asked, wait=False) == target
    assert bench.motion["target"] == target
    module.stop()


def test_move_to_refused_in_auto_run_mode(module, bench):
    module.write_settings({"AutoRunMode": True})
    bench.clear_received()
    with pytest.raises(zorvek88.FailedError, match="target position is disabled in auto-run"):
        module.move_to(100)
    with pytest.raises(zorvek88.FailedError, match="disabled in auto-run mode"):
        module.set_speed(100)
    assert TRAJECTORY not in bench.received_codes() and SPEED not in bench.received_codes()


def test_move_to_times_out(module, bench):
    module.enable()
    with pytest.raises(zorvek88.FailedError, match="timed out"):
        module.move_to(100000, timeout=0.2)


def test_unplug_during_move(module, bench):
    module.enable()
    bench.unplug(after=0.2)
    with pytest.raises(zorvek88.ModuleLostError, match="lost during move_to"):
        module.move_to(1000000)


def test_set_pwm_in_dc_motor_mode(module, bench):
    with pytest.raises(zorvek88.FailedError, match="not in DC-motor mode"):
        module.set_pwm(30, 40)
    module.write_settings({"PWMMode": True})
    given, codes = sent(bench, lambda: module.set_pwm(30, 40, frequency=10000))
    assert codes == [PWM]
    assert (given["duty_a"], given["duty_b"]) == (30, 40)
    assert abs(given["frequency_hz"] - 10000) < 100 and bench.motion["pwm_period"] > 0


def test_restart_leaves_the_bus(module, bench):
    _, codes = sent(bench, module.restart)
    assert codes == [RESTART]
    with pytest.raises(zorvek88.ModuleLostError):
        module.move_to(10)


@pytest.mark.parametrize("firmware, said, codes", [
    ("current", "the version carried; nothing to update", []),
    ("old", "updated to firmware 0x0121", [RESTART, 3, 4, 5, 6]),
])
def test_update_firmware(bench, firmware, said, codes):
    bench.set_firmware(firmware)
    with zorvek88.Module() as opened:
        bench.clear_received()
        assert said in opened.update_firmware()
        assert opened.firmware_version == "0x0121"
        assert set(codes) <= set(bench.received_codes())
        assert opened.status()["firmware_current"]


def test_blocking_calls_let_other_threads_run(module, bench):
    import threading
    import time
    module.enable()
    ticks = []
    done = threading.Event()

    def count():
        while not done.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.01)

    counter = threading.Thread(target=count)
    start = time.monotonic()
    counter.start()
    module.move_to(3000)  # about 0.3 s of motion
    end = time.monotonic()
    done.set()
    counter.join()
    # The counter kept running while the move held the calling thread.
    assert len([t for t in ticks if start < t < end]) >= 10


def test_set_home_after_a_move_puts_the_target_to_zero_first(module, bench):
    # The window's "Set zero": the motor must not run off after the new home.
    module.enable()
    module.move_to(1500)
    _, codes = sent(bench, module.set_home)
    assert codes == [TRAJECTORY, HOME] and bench.motion["target"] == 0
    stream = module.stream()
    reports = [next(stream) for _ in range(20)]  # 0.2 s: no motion after the new home
    assert {r.position_steps for r in reports[2:]} == {0}


def test_switching_to_dc_motor_mode_sleeps_the_driver_first(module, bench):
    bench.clear_received()
    module.write_settings({"PWMMode": True})
    codes = [c for c in bench.received_codes() if c in (ENABLE, WRITE_VALUES, SET_NAME, SAVE_VALUES)]
    # The mode switch (sleep, then the record with the new mode), then the write.
    assert codes[:2] == [ENABLE, WRITE_VALUES]
    assert codes[2:] == [WRITE_VALUES, SET_NAME, SAVE_VALUES]
    assert bench.motion["dc_motor_mode"]
