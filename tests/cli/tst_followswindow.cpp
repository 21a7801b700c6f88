// What zorvek88-cmd sends for an action is what the window sends for the
// same action: the tool runs as a process against its virtual module, the
// window's side is its controller on a virtual module of this process
// with the same stored values, and the commands that reached each module
// are compared byte for byte (where their layout gives the bytes a meaning).

#include "actioncommands.h"
#include "cmdtoolrun.h"
#include "config/drivercodec.h"
#include "config/trajectorydefaults.h"
#include "control/modulecontroller.h"
#include "sim/virtualbus.h"
#include "testregistry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString errorPrefix = "zorvek88-cmd-sim: ";
// Where the step mode and DC-motor mode sit in the CTRL and OFF registers
// (as zorvek88-cmd-sim sets them).
constexpr int ctrlStepModeShift = 3;
constexpr std::uint16_t ctrlStepModeBits = 0xF << ctrlStepModeShift;
constexpr std::uint16_t offPwmModeBit = 0x100;

// The virtual module zorvek88-cmd-sim plugs in for environment.
VirtualModule::Config ModuleOf(const QStringList& environment)
{
    VirtualModule::Config config;
    config.name = "Virtual bench module";
    for (const QString& entry : environment) {
        const QString key = entry.section('=', 0, 0);
        const int value = entry.section('=', 1).toInt();
        VirtualModule::DriverValues& stored = config.storedDriverValues;
        if (key == "ZORVEK88_SIM_MODE_BYTE") {
            stored.modeByte = std::uint8_t(value);
            if (value == DriverMode::dcMotor)
                stored.registers[DriverCodec::Reg::OFF] |= offPwmModeBit;
        }
        if (key == "ZORVEK88_SIM_STEP_MODE") {
            std::uint16_t& ctrl = stored.registers[DriverCodec::Reg::CTRL];
            ctrl = std::uint16_t((ctrl & ~ctrlStepModeBits) | (value << ctrlStepModeShift));
        }
    }
    return config;
}

struct WindowSide
{
    QStringList commands;
    QString refusal; // why the controller refused a step speed
    bool connected = false;
};

// The window's side: its controller with the switches as the window starts
// them, the module connected (its values read), then the actions of steps:
// "load:FILE", "traj", "write" (the position panel's "Write trajectory"),
// "name:TEXT", "speed:N", "target:N", "home"; the
// commands count from the last "clear" (what came before sets the scene).
WindowSide InWindow(const QStringList& steps, const QStringList& environment,
                    const QTemporaryDir& dir)
{
    VirtualBus::Reset();
    VirtualBus::SetManualClock(true);
    WindowSide side;
    {
        ModuleController controller;
        controller.SetAutoUpdatePosition(true);
        controller.SetAutoUpdatePWM(true);
        controller.KeepTrajectory(DefaultTrajectorySettings());
        VirtualModule& module = VirtualBus::Plug(ModuleOf(environment));
        controller.Device().USBEnumTimerHandler();
        controller.Device().USBRXTimerHandler();
        side.connected = controller.Device().IsConnected() && controller.HasReported();
        module.ClearReceived();
        for (const QString& step : steps) {
            const QString action = step.section(':', 0, 0);
            const QString value = step.section(':', 1);
            if (action == "load")
                controller.LoadSettingsFile(dir.filePath(value));
            else if (action == "write")
                controller.WriteDriverValues();
            else if (action == "traj")
                controller.WriteTrajectory();
            else if (action == "name")
                controller.WriteDriverName(value);
            else if (action == "speed")
                side.refusal = controller.SetStepSpeed(value.toInt()).reason;
            else if (action == "target")
                controller.SetTargetPosition(value.toInt());
            else if (action == "home")
                controller.SetHome();
            else if (action == "clear")
                module.ClearReceived();
            else
                side.commands.append("unknown step " + step);
        }
        side.commands += ActionCommands::Of(module.Received());
    }
    VirtualBus::Reset();
    return side;
}

QStringList CodesOf(const QStringList& commands)
{
    QStringList codes;
    for (const QString& command : commands)
        codes.append(command.section(':', 0, 0));
    return codes;
}

void Edit(const QString& from, const QString& to, const QList<QPair<QString, QVariant>>& values,
          const QStringList& removed = {})
{
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    QSettings settings(to, QSettings::IniFormat);
    for (const auto& value : values)
        settings.setValue(value.first, value.second);
    for (const QString& key : removed)
        settings.remove(key);
}
} // namespace

class CmdFollowsWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Settings files made from what a fresh module holds.
    void initTestCase()
    {
        const Run read = RunTool({"--get-settings", Path("module.zvs")});
        QVERIFY2(read.exitCode == 0, qPrintable(read.errLines.join('\n')));
        Edit(Path("module.zvs"), Path("auto.zvs"), {{"DriverSettings/AutoRunMode", true}});
        Edit(Path("module.zvs"), Path("dcmotor.zvs"), {{"DriverSettings/PWMMode", true}});
        Edit(Path("module.zvs"), Path("limits.zvs"), {{"TrajectorySettings/PosLimitUpper", 20000}});
        Edit(Path("module.zvs"), Path("partial.zvs"), {{"DriverSettings/FullScaleCurrent", 1.5}},
             {"DriverSettings/StepMode", "DriverSettings/DecayMode",
              "DriverSettings/PredriverSpeed"});
    }

    void actionsSendWhatTheWindowSends_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("windowSteps");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("exitCode");
        const QStringList autoRun{"ZORVEK88_SIM_MODE_BYTE=6"};
        const QStringList written{"128", "192", "130"};
        // A file that holds trajectory keys (all of these do) sends them
        // first, as the position panel's "Write trajectory" does, so that
        // the save keeps them too.
        const QStringList writtenWithTrajectory = QStringList{"177"} + written;

        QTest::newRow("speed refused in auto-run mode")
            << QStringList{"--settings", Path("auto.zvs"), "--speed", "1000"} << QStringList{}
            << QStringList{"load:auto.zvs", "traj", "write", "speed:1000"} << writtenWithTrajectory
            << 3;
        QTest::newRow("speed refused in DC-motor mode, which the settings switched on")
            << QStringList{"--settings", Path("dcmotor.zvs"), "--speed", "1000"} << QStringList{}
            << QStringList{"load:dcmotor.zvs", "write", "speed:1000"}
            << QStringList{"161", "128"} + written << 3;
        QTest::newRow("speed refused in the module's own DC-motor mode")
            << QStringList{"--speed", "1000"} << QStringList{"ZORVEK88_SIM_MODE_BYTE=3"}
            << QStringList{"speed:1000"} << QStringList{} << 3;
        QTest::newRow("speed held within the window's range")
            << QStringList{"--speed", "4800000"} << QStringList{} << QStringList{"speed:4800000"}
            << QStringList{"144"} << 0;
        QTest::newRow("settings leaving auto-run stop the motor first")
            << QStringList{"--settings", Path("module.zvs")} << autoRun
            << QStringList{"load:module.zvs", "traj", "write"}
            << QStringList{"178", "179"} + writtenWithTrajectory << 0;
        QTest::newRow("target within the soft limits of the settings given")
            << QStringList{"--settings", Path("limits.zvs"), "--position", "500000"}
            << QStringList{} << QStringList{"load:limits.zvs", "traj", "write", "target:500000"}
            << writtenWithTrajectory + QStringList{"177"} << 0;
        QTest::newRow("target within the soft limits the window starts with")
            << QStringList{"--position", "-800"} << QStringList{} << QStringList{"target:-800"}
            << QStringList{"177"} << 0;
        QTest::newRow("settings with keys missing keep the module's values")
            << QStringList{"--settings", Path("partial.zvs")} << QStringList{}
            << QStringList{"load:partial.zvs", "traj", "write"} << writtenWithTrajectory << 0;
        QTest::newRow("nothing written over a code the module holds reserved")
            << QStringList{"--settings", Path("partial.zvs")}
            << QStringList{"ZORVEK88_SIM_STEP_MODE=12"} << QStringList{"load:partial.zvs", "write"}
            << QStringList{} << 3;
        QTest::newRow("name written as the window writes it")
            << QStringList{"--name", "Axis 7"} << QStringList{} << QStringList{"name:Axis 7"}
            << written << 0;
        // A call cannot know the module's target: the window's side has sent
        // one before, as an earlier call may have.
        QTest::newRow("home puts the target to 0 first")
            << QStringList{"--home"} << QStringList{} << QStringList{"target:5000", "clear", "home"}
            << QStringList{"177", "179"} << 0;
    }

    void actionsSendWhatTheWindowSends()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QStringList, windowSteps);
        QFETCH(QStringList, codes);
        QFETCH(int, exitCode);
        const QString received = Path("received.txt");
        QFile::remove(received);
        const Run run =
            RunTool(arguments, environment + QStringList{"ZORVEK88_SIM_RECEIVED=" + received});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errLines.join('\n')));
        const QStringList sent = ActionCommands::OfFile(received);

        const WindowSide window = InWindow(windowSteps, environment, dir);
        QVERIFY(window.connected);
        QCOMPARE(CodesOf(window.commands).join(" "), codes.join(" "));
        QCOMPARE(sent, window.commands);
        // A refusal names the window's reason.
        if (!window.refusal.isEmpty()) {
            QVERIFY2(run.errLines.last().startsWith(errorPrefix + "--speed: ") &&
                         run.errLines.last().contains(window.refusal),
                     qPrintable(run.errLines.join('\n')));
        }
    }

    // The keys a file lacks keep what the module holds, not an empty record.
    void settingsWithKeysMissingKeepTheModulesValues()
    {
        const Run run =
            RunTool({"--settings", Path("partial.zvs"), "--get-settings", Path("after.zvs")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QSettings module(Path("module.zvs"), QSettings::IniFormat);
        QSettings after(Path("after.zvs"), QSettings::IniFormat);
        for (const char* key : {"DriverSettings/StepMode", "DriverSettings/DecayMode",
                                "DriverSettings/PredriverSpeed"}) {
            QVERIFY(module.value(key).toInt() > 0);
            QCOMPARE(after.value(key).toInt(), module.value(key).toInt());
        }
        QCOMPARE(after.value("DriverSettings/FullScaleCurrent").toDouble(), 1.5);
    }

    // Reading a module acts on nothing: a module found in DC-motor or
    // auto-run mode is left in it, its driver awake.
    void readingAModuleSendsNothing_data()
    {
        QTest::addColumn<QString>("modeByte");
        QTest::newRow("DC-motor mode") << "3";
        QTest::newRow("auto-run mode") << "6";
        QTest::newRow("BINx buttons mode") << "5";
    }

    void readingAModuleSendsNothing()
    {
        QFETCH(QString, modeByte);
        const QString received = Path("received.txt");
        const Run run =
            RunTool({"--get-settings", Path("found.zvs"), "--status"},
                    {"ZORVEK88_SIM_MODE_BYTE=" + modeByte, "ZORVEK88_SIM_RECEIVED=" + received});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QCOMPARE(ActionCommands::OfFile(received), QStringList());
        QVERIFY2(run.errLines.isEmpty(), qPrintable(run.errLines.join('\n')));
    }

    // A reserved code of the module's reply is saved as the window saves it:
    // "not set", the same file from both.
    void reservedCodesAreSavedAsTheWindowSavesThem()
    {
        const QStringList environment{"ZORVEK88_SIM_STEP_MODE=12"};
        const Run run = RunTool({"--get-settings", Path("reserved.zvs")}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
        {
            ModuleController controller;
            controller.KeepTrajectory(DefaultTrajectorySettings());
            VirtualBus::Plug(ModuleOf(environment));
            controller.Device().USBEnumTimerHandler();
            controller.Device().USBRXTimerHandler();
            QVERIFY(controller.HasReported());
            QVERIFY(controller.SaveSettingsFile(Path("window.zvs")));
        }
        VirtualBus::Reset();
        QSettings saved(Path("reserved.zvs"), QSettings::IniFormat);
        QCOMPARE(saved.value("DriverSettings/StepMode").toInt(), -1);
        QFile cli(Path("reserved.zvs"));
        QFile window(Path("window.zvs"));
        QVERIFY(cli.open(QIODevice::ReadOnly) && window.open(QIODevice::ReadOnly));
        QCOMPARE(cli.readAll(), window.readAll());
    }
};

ZORVEK_REGISTER_TEST(CmdFollowsWindowTest)
#include "tst_followswindow.moc"
