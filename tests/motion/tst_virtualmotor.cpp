/*
 * Checks the virtual module's motor in two layers. First MotorModel is tested on its own, ticked
 * at the module's motion tick until a move ends. Then VirtualModule is fed hand-built command
 * reports through Bench. Bench holds the module and a microsecond clock: a test builds commands
 * with Send, Speed, Traj, Enable or ModeByte, calls Run to advance the clock and let the module
 * produce output, and then calls Latest, which drains that output and decodes the newest real-time
 * report. Command fields are written little-endian, while Latest reads position and speed
 * big-endian. Each test makes its own Bench, so no module state carries from one test to the next.
 */
#include "sim/motormodel.h"
#include "sim/virtualmodule.h"
#include "testregistry.h"

#include <QTest>

#include <cmath>
#include <initializer_list>

namespace {
// The module's motion tick in seconds. trapezoidEndsOnTarget ticks the model by it and derives
// from it both the allowed speed change per tick and the timing tolerance.
constexpr double tickSeconds = VirtualModule::motionTickUs / 1e6;

// Writes value at position to position+3, lowest byte first; for example, 4799 (0x12BF) becomes BF
// 12 00 00.
void PutLE32(ModuleScrambler::Report& report, int position, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        report[position + i] = std::uint8_t(value >> (8 * i));
}

// A virtual module fed plain (unscrambled) commands on its own clock.
class Bench
{
public:
    // A module with the default configuration. It only learns the time through the nowUs passed
    // with each Receive and Produce.
    VirtualModule module{VirtualModule::Config{}};
    std::int64_t nowUs = 0;

    // Asks for the real-time stream at time 0, so every later Run leaves real-time reports for
    // Latest to find.
    Bench() { module.Receive(Report(Command::enableRTStream), nowUs); }

    // Returns a zeroed report with only the command code set; each caller fills in the fields of
    // its command.
    static ModuleScrambler::Report Report(std::uint8_t code)
    {
        ModuleScrambler::Report report{};
        report[OutputReport::commandCode] = code;
        return report;
    }

    void Send(const ModuleScrambler::Report& report) { module.Receive(report, nowUs); }
    void Send(std::uint8_t code) { Send(Report(code)); }

    // forward true gives direction byte 1, false gives 0.
    void Speed(std::uint32_t period, bool forward)
    {
        auto report = Report(Command::setStepFrequency);
        PutLE32(report, OutputReport::stepPeriod, period);
        report[OutputReport::stepDirection] = forward ? 1 : 0;
        Send(report);
    }

    // The defaults are a top speed of 10000, ramps of 2000, BINx moves of -1000 and +1000, no mode
    // or switch flags, and target 0. Tests change only the fields they need.
    struct Trajectory
    {
        std::uint8_t modes = 0;
        std::int32_t target = 0;
        std::uint32_t maxSpeed = 10000, maxAccel = 2000, maxDecel = 2000;
        std::uint8_t switches = 0;
        std::int32_t bin1 = -1000, bin2 = 1000, requested = 0;
    };

    // The signed target, BINx steps and requested speed are cast to uint32, so negative values go
    // out in two's complement; -300, for example, becomes D4 FE FF FF.
    void Traj(const Trajectory& t)
    {
        auto report = Report(Command::writeTrajectory);
        report[OutputReport::trajModeFlags] = t.modes;
        PutLE32(report, OutputReport::trajTargetPosition, std::uint32_t(t.target));
        PutLE32(report, OutputReport::trajMaxSpeed, t.maxSpeed);
        PutLE32(report, OutputReport::trajMaxAccel, t.maxAccel);
        PutLE32(report, OutputReport::trajMaxDecel, t.maxDecel);
        report[OutputReport::trajSwitchFlags] = t.switches;
        PutLE32(report, OutputReport::trajBIN1Steps, std::uint32_t(t.bin1));
        PutLE32(report, OutputReport::trajBIN2Steps, std::uint32_t(t.bin2));
        PutLE32(report, OutputReport::trajRequestedSpeed, std::uint32_t(t.requested));
        Send(report);
    }

    void Enable(bool on)
    {
        auto report = Report(Command::enableDriver);
        report[OutputReport::enableByte] = on ? 1 : 0;
        Send(report);
    }

    void ModeByte(std::uint8_t mode)
    {
        auto report = Report(Command::writeDriverValues);
        report[OutputReport::driverModeByte] = mode;
        Send(report);
    }

    // Milliseconds are converted to microseconds. Produce receives only the new time, so one long
    // Run stands for the whole interval.
    void Run(int ms)
    {
        nowUs += std::int64_t(ms) * 1000;
        module.Produce(nowUs);
    }

    // The values of the newest real-time report, as the application reads them.
    struct Seen
    {
        std::int32_t position, speed;
        int mode, status, currentCode, pins;
    };

    // Drains all pending output and keeps the last real-time report, skipping echoes and other
    // replies. If there is no real-time report, the test is marked as failed.
    Seen Latest()
    {
        ModuleReport last{};
        bool any = false;
        for (const auto& sent : module.TakeOutput())
            if (sent.bytes[InputReport::replyType] == ReplyType::rtData) {
                last = sent.bytes;
                any = true;
            }
        if (!any)
            QTest::qFail("no real-time report", __FILE__, __LINE__);
        // Real-time fields are big-endian, highest byte first; a position of -2 arrives as FF FF
        // FF FE.
        auto be32 = [&](int p) {
            return std::int32_t(std::uint32_t(last[p]) << 24 | std::uint32_t(last[p + 1]) << 16 |
                                std::uint32_t(last[p + 2]) << 8 | last[p + 3]);
        };
        return {be32(InputReport::rtCurrentPosition), be32(InputReport::rtCurrentSpeed),
                last[InputReport::rtDriverMode],      last[InputReport::rtDriverStatus],
                last[InputReport::rtCurrentCode],     last[InputReport::rtInputPins]};
    }
};
} // namespace

Q_DECLARE_METATYPE(MotorModel::Profile)

// The motor of the virtual module, first its kinematics, then through the
// commands the module takes and the real-time reports it sends.
class VirtualMotorTest : public QObject
{
    Q_OBJECT

private slots:
    void trapezoidEndsOnTarget_data()
    {
        QTest::addColumn<double>("target");
        QTest::addColumn<MotorModel::Profile>("profile");
        QTest::addColumn<double>("seconds"); // the move's duration in continuous time
        // Triangle: 5000 = v²/2000 gives a peak v = √10⁷ ≈ 3162, below the limit of 10000, and a
        // time of 2v/2000 = 2√2.5 ≈ 3.16 s. Going backwards takes the same time.
        QTest::newRow("triangle") << 5000.0 << MotorModel::Profile{10000, 2000, 2000}
                                  << 2 * std::sqrt(2.5);
        QTest::newRow("backwards")
            << -5000.0 << MotorModel::Profile{10000, 2000, 2000} << 2 * std::sqrt(2.5);
        // With cruise: ramping up takes 5 s over 25000 steps, ramping down takes the same, and the
        // remaining 50000 steps at 10000 take 5 s, so 15 s in all.
        QTest::newRow("with cruise") << 100000.0 << MotorModel::Profile{10000, 2000, 2000} << 15.0;
        // Peak v from v^2 / 8000 + v^2 / 2000 = 20000.
        QTest::newRow("slow brake") << 20000.0 << MotorModel::Profile{10000, 4000, 1000}
                                    << std::sqrt(32e6) * (1.0 / 4000 + 1.0 / 1000);
        // Without ramps the motor jumps straight to 10000, so 5000 steps take 0.5 s.
        QTest::newRow("no ramps") << 5000.0 << MotorModel::Profile{10000, 0, 0} << 0.5;
        // Three steps: 3 = v²/2000 gives v ≈ 77.5, and t = 2v/2000 = 2√(3/2000) ≈ 0.077 s.
        QTest::newRow("three steps")
            << 3.0 << MotorModel::Profile{10000, 2000, 2000} << 2 * std::sqrt(3.0 / 2000);
    }

    void trapezoidEndsOnTarget()
    {
        QFETCH(double, target);
        QFETCH(MotorModel::Profile, profile);
        QFETCH(double, seconds);
        MotorModel motor;
        motor.MoveTo(target, profile);
        // The largest speed change allowed in one tick. When both ramps are 0, this is 0 and the
        // ramp check is skipped, because that profile jumps to full speed at once.
        const double ramp = std::max(profile.maxAccel, profile.maxDecel) * tickSeconds;
        int ticks = 0;
        double previous = 0.0;
        bool reached = false;
        // The cap of 100000 ticks ends a move that never arrives; QVERIFY(reached) then fails.
        while (!reached && ticks < 100000) {
            reached = motor.Tick(tickSeconds);
            ++ticks;
            QVERIFY(std::abs(motor.Speed()) <= profile.maxSpeed);
            // The tick that arrives is not checked, so the final drop to 0 may exceed one ramp
            // step.
            if (!reached && ramp > 0)
                QVERIFY2(std::abs(motor.Speed() - previous) <= ramp + 1e-9,
                         qPrintable(QString("tick %1").arg(ticks)));
            previous = motor.Speed();
        }
        QVERIFY(reached);
        // Compared exactly: the model must land on the target itself, not merely near it.
        QCOMPARE(motor.Position(), target);
        QCOMPARE(motor.Speed(), 0.0);
        QVERIFY(!motor.IsActive());
        // Within a few ticks of the ideal profile.
        QVERIFY2(std::abs(ticks * tickSeconds - seconds) <= 3 * tickSeconds,
                 qPrintable(QString("%1 s").arg(ticks * tickSeconds)));
    }

    void stepGeneratorRunsAtTheClockSpeed_data()
    {
        QTest::addColumn<uint>("period");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("speed");
        // Period 4799 runs at ±1000 steps/s and period 67 at 70588; with forward false the module
        // reports a negative speed.
        QTest::newRow("1000 forward") << 4799u << true << 1000;
        QTest::newRow("1000 reverse") << 4799u << false << -1000;
        QTest::newRow("70588") << 67u << true << 70588;
    }

    void stepGeneratorRunsAtTheClockSpeed()
    {
        QFETCH(int, speed);
        Bench bench;
        QFETCH(uint, period);
        QFETCH(bool, forward);
        bench.Speed(period, forward);
        bench.Run(500);
        const Bench::Seen running = bench.Latest();
        QCOMPARE(running.mode, DriverMode::stepDir);
        QCOMPARE(running.speed, speed);
        // After 500 ms the position should be half the speed, within 1% plus one step; for 70588
        // that is 35294 ± 706.
        QVERIFY(std::abs(running.position - speed / 2) <= std::abs(speed) / 100 + 1);

        // The stop period ends step/dir mode: the mode falls back to defaultStepDir with speed 0,
        // and a further 500 ms leaves the position unchanged.
        bench.Speed(OutputReport::stepPeriodStop, true);
        bench.Run(20);
        const Bench::Seen stopped = bench.Latest();
        QCOMPARE(stopped.mode, DriverMode::defaultStepDir);
        QCOMPARE(stopped.speed, 0);
        bench.Run(500);
        QCOMPARE(bench.Latest().position, stopped.position);
    }

    // The module echoes commands 144, 176 and 177 with their own codes.
    void motionCommandsAreEchoed()
    {
        Bench bench;
        // Empties the output first, so only the replies to the three commands below are left. No
        // Run follows, so no real-time report is mixed in, and the echoes must come in the order
        // the commands were sent.
        bench.module.TakeOutput();
        bench.Speed(4799, true);
        bench.Traj({});
        bench.Send(Command::writePWM);
        std::vector<int> types;
        for (const auto& sent : bench.module.TakeOutput())
            types.push_back(sent.bytes[InputReport::replyType]);
        QCOMPARE(types, (std::vector<int>{ReplyType::stepFrequencyEcho, ReplyType::trajectoryEcho,
                                          ReplyType::pwmEcho}));
    }

    void trajectoryRunsInModeFour()
    {
        Bench bench;
        bench.Enable(true);
        Bench::Trajectory t;
        t.target = 5000;
        bench.Traj(t);
        // With the default profile, target 5000 peaks at about 3162 steps/s after about 1.58 s. At
        // 1.5 s the speed is about 3000 and the position about 2250, inside the checked bands;
        // arrival comes near 3.16 s, before the total of 3.5 s.
        bench.Run(1500);
        const Bench::Seen moving = bench.Latest();
        QCOMPARE(moving.mode, DriverMode::trajectory);
        QVERIFY(moving.speed > 2500);
        QVERIFY(moving.position > 1000 && moving.position < 4000);
        QCOMPARE(moving.status, int(ModuleDriverStatus::active));

        bench.Run(2000);
        const Bench::Seen arrived = bench.Latest();
        QCOMPARE(arrived.position, 5000);
        QCOMPARE(arrived.speed, 0);
        // After arriving, the module leaves trajectory mode for defaultStepDir.
        QCOMPARE(arrived.mode, DriverMode::defaultStepDir);

        // setHome makes the current position the new zero.
        bench.Send(Command::setHome);
        bench.Run(20);
        QCOMPARE(bench.Latest().position, 0);
    }

    void stopDeceleratesShortOfTheTarget()
    {
        Bench bench;
        Bench::Trajectory t;
        t.target = 5000;
        bench.Traj(t);
        bench.Run(1000); // 1000 steps at 2000 steps/s
        // At 1 s the speed is 2000. Braking at 2000 takes another 1 s and about 1000 steps, so the
        // motor stops near 2000 instead of 5000.
        bench.Send(Command::stopTrajectory);
        bench.Run(2000);
        const Bench::Seen stopped = bench.Latest();
        QCOMPARE(stopped.speed, 0);
        QVERIFY2(std::abs(stopped.position - 2000) <= 20,
                 qPrintable(QString::number(stopped.position)));
        QCOMPARE(stopped.mode, DriverMode::defaultStepDir);
    }

    // The end-switch input is high while the contact is open.
    void endSwitchStopsATrajectory_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("normallyClosed");
        QTest::addColumn<bool>("inputHigh");
        QTest::addColumn<bool>("stops");
        QTest::newRow("disabled") << false << true << true << false;
        QTest::newRow("NC closed") << true << true << false << false;
        QTest::newRow("NC open") << true << true << true << true;
        QTest::newRow("NO open") << true << false << true << false;
        QTest::newRow("NO closed") << true << false << false << true;
    }

    void endSwitchStopsATrajectory()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, normallyClosed);
        QFETCH(bool, stops);
        Bench bench;
        // The input starts at the level of a contact in its normal state, low for normally closed
        // and high for normally open, so no row stops during the first second.
        bench.module.LiveValues().SetInput(InputReport::pinEndSwitch, !normallyClosed);
        Bench::Trajectory t;
        t.target = 5000;
        // The enable bit is set when the row's switch is enabled, and the NC-type bit when it is
        // normally closed.
        t.switches = (enabled ? OutputReport::trajSwitchEnable : 0) |
                     (normallyClosed ? OutputReport::trajSwitchNCType : 0);
        bench.Traj(t);
        bench.Run(1000);
        QFETCH(bool, inputHigh);
        // After 1 s, at about 1000 steps, the input is set to the row's level. A stop is expected
        // only when the switch is enabled and the contact has left its normal state: high (open)
        // for NC, low (closed) for NO.
        bench.module.LiveValues().SetInput(InputReport::pinEndSwitch, inputHigh);
        bench.Run(3000);
        const Bench::Seen seen = bench.Latest();
        QCOMPARE(seen.speed, 0);
        // A stopped move ends below 1500 steps, while one that is not stopped ends exactly at
        // 5000; both end at speed 0 in defaultStepDir.
        QCOMPARE(seen.position < 1500, stops);
        QCOMPARE(seen.position == 5000, !stops);
        QCOMPARE(seen.mode, DriverMode::defaultStepDir);
    }

    void autoRunHoldsOnTheSwitchAndStops()
    {
        Bench bench;
        Bench::Trajectory t;
        // Auto-run moves at the requested -70000, which the module reports as -70588. Ramps of 10⁶
        // reach that speed in about 70 ms.
        t.modes = OutputReport::trajModeAutoRun;
        t.maxSpeed = 100000;
        t.maxAccel = 1000000;
        t.maxDecel = 1000000;
        t.requested = -70000;
        t.switches = OutputReport::trajSwitchEnable | OutputReport::trajSwitchNCType;
        bench.Traj(t);
        bench.Run(500);
        Bench::Seen seen = bench.Latest();
        QCOMPARE(seen.mode, DriverMode::autoRun);
        QCOMPARE(seen.speed, -70588);

        // With the NC switch, a high input means the contact is open. The motor holds at 0 but
        // stays in autoRun; once the input is low again, it resumes the requested speed without a
        // new command. Only stopTrajectory leaves auto-run.
        bench.module.LiveValues().SetInput(InputReport::pinEndSwitch, true);
        bench.Run(100);
        seen = bench.Latest();
        QCOMPARE(seen.speed, 0);
        QCOMPARE(seen.mode, DriverMode::autoRun);
        bench.module.LiveValues().SetInput(InputReport::pinEndSwitch, false);
        bench.Run(500);
        QCOMPARE(bench.Latest().speed, -70588);

        bench.Send(Command::stopTrajectory);
        bench.Run(500);
        seen = bench.Latest();
        QCOMPARE(seen.speed, 0);
        QCOMPARE(seen.mode, DriverMode::defaultStepDir);
    }

    void binxButtonsMoveByTheirSteps()
    {
        Bench bench;
        Bench::Trajectory t;
        t.modes = OutputReport::trajModeBINxButtons;
        t.bin1 = -300;
        t.bin2 = 700;
        // A test press outside the BINx mode does nothing.
        auto press = Bench::Report(Command::testButtons);
        // Button 2 is pressed before the BINx mode is set, which moves nothing. The same report is
        // reused for the later press.
        press[OutputReport::buttonNumber] = 2;
        bench.Send(press);
        bench.Traj(t);
        bench.Run(100);
        const Bench::Seen waiting = bench.Latest();
        QCOMPARE(waiting.mode, DriverMode::binxUpDown);
        QCOMPARE(waiting.position, 0);

        // Raising BIN1 moves the motor by bin1, from 0 to -300.
        bench.module.LiveValues().SetInput(InputReport::pinBIN1, true);
        bench.Run(2000);
        QCOMPARE(bench.Latest().position, -300);
        // Holding the button is one press.
        bench.module.LiveValues().SetInput(InputReport::pinBIN1, false);
        // The test press of button 2 moves the motor by bin2, +700, from -300 to 400, and the mode
        // stays binxUpDown.
        bench.Send(press);
        bench.Run(3000);
        const Bench::Seen seen = bench.Latest();
        QCOMPARE(seen.position, 400);
        QCOMPARE(seen.speed, 0);
        QCOMPARE(seen.mode, DriverMode::binxUpDown);
    }

    void enableSleepAndIdle()
    {
        Bench bench;
        // The running and idle current codes: 90 while active and 25 once idle. Sleep reports 0.
        bench.module.SetCurrentCodes(90, 25);
        bench.Enable(true);
        bench.Run(20);
        Bench::Seen seen = bench.Latest();
        QVERIFY(seen.pins & InputReport::pinEnable);
        QCOMPARE(seen.status, int(ModuleDriverStatus::active));
        QCOMPARE(seen.currentCode, 90);

        // idleAfterUs is converted to ms. After that long with no motion, an enabled driver
        // reports idle and the idle code.
        bench.Run(VirtualModule::idleAfterUs / 1000);
        seen = bench.Latest();
        QCOMPARE(seen.status, int(ModuleDriverStatus::idle));
        QCOMPARE(seen.currentCode, 25);

        // A step command makes the driver active again.
        bench.Speed(4799, true);
        bench.Run(20);
        QCOMPARE(bench.Latest().status, int(ModuleDriverStatus::active));

        // Disabling clears the enable pin and gives sleep status with current code 0.
        bench.Enable(false);
        bench.Run(20);
        seen = bench.Latest();
        QVERIFY(!(seen.pins & InputReport::pinEnable));
        QCOMPARE(seen.status, int(ModuleDriverStatus::sleep));
        QCOMPARE(seen.currentCode, 0);
    }

    void pwmActsOnlyInDcMotorMode()
    {
        Bench bench;
        auto pwm = Bench::Report(Command::writePWM);
        // Period 23, A forward 50, B reverse 30.
        PutLE32(pwm, OutputReport::pwmPeriod, 23);
        pwm[OutputReport::pwmAForward] = 50;
        pwm[OutputReport::pwmBReverse] = 30;
        bench.Send(pwm);
        // Outside DC-motor mode the PWM command has no effect: the status stays sleep and the
        // stored A duty stays 0.
        bench.Run(20);
        QCOMPARE(bench.Latest().status, int(ModuleDriverStatus::sleep));
        QCOMPARE(int(bench.module.Motion().pwm.aForward), 0);

        // The step generator is started before switching to dcMotor, so the speed-0 check below
        // shows that step motion does not carry over into DC-motor mode.
        bench.Speed(4799, true);
        bench.ModeByte(DriverMode::dcMotor);
        bench.Send(pwm);
        bench.Run(100);
        Bench::Seen seen = bench.Latest();
        QCOMPARE(seen.mode, DriverMode::dcMotor);
        QCOMPARE(seen.status, int(ModuleDriverStatus::pwmMode));
        QCOMPARE(seen.speed, 0);
        QCOMPARE(int(bench.module.Motion().pwm.aForward), 50);
        QCOMPARE(int(bench.module.Motion().pwm.bReverse), 30);
        QCOMPARE(bench.module.Motion().pwm.period, 23u);

        // Back in defaultStepDir, the status returns to sleep.
        bench.ModeByte(DriverMode::defaultStepDir);
        bench.Run(20);
        seen = bench.Latest();
        QCOMPARE(seen.mode, DriverMode::defaultStepDir);
        QCOMPARE(seen.status, int(ModuleDriverStatus::sleep));
    }
};

ZORVEK_REGISTER_TEST(VirtualMotorTest)
#include "tst_virtualmotor.moc"
