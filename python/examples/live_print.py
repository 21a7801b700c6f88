# A live loop: run the motor at 2000 steps/s and print every tenth report for three seconds.
import zorvek88.sim as zorvek88  # with a real module: import zorvek88

zorvek88.plug()  # a virtual module on the virtual bus (not with a real module)
with zorvek88.Module() as module:
    module.enable()
    module.set_speed(2000)
    for n, report in enumerate(module.stream()):
        if report.time_s > 3:
            break
        if n % 10 == 0:  # plot here instead: report is a named tuple of the CSV's columns
            print(f"{report.time_s:5.2f} s  {report.position_steps:6d} steps"
                  f"  {report.speed_steps_per_s:5d} steps/s  {report.motor_current_a:.3f} A")
    module.set_speed(0)
