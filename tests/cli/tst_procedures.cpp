// The procedures zorvek88-cmd runs around an action (read the module
// before acting, set home, write and verify, hold a value and say so),
// replayed as processes on zorvek88-cmd-sim: judged by the commands and
// payload bytes its virtual module took in, the exit status and the words
// of the lines the call prints.

#include "actioncommands.h"
#include "cmdtoolrun.h"
#include "device/reportlayout.h"
#include "testregistry.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString errorPrefix = "zorvek88-cmd-sim: ";

// One command as the module took it: the bytes from the command code on
// (the trailing zeros were cut, so a position past the end reads 0).
struct Taken
{
    QByteArray bytes;

    int Code() const { return At(OutputReport::commandCode); }
    int At(int position) const
    {
        const int index = position - OutputReport::commandCode;
        return index >= 0 && index < bytes.size() ? quint8(bytes[index]) : 0;
    }
    qint32 LE32(int position) const
    {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | quint32(At(position + i));
        return qint32(value);
    }
};

// The commands of an action (reads, the stream and the identity query
// left out), oldest first, from zorvek88-cmd-sim's ZORVEK88_SIM_RECEIVED file.
QList<Taken> ActionsIn(const QString& path)
{
    QList<Taken> taken;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return taken;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QByteArray bytes = QByteArray::fromHex(line);
        if (!bytes.isEmpty() && ActionCommands::IsAction(quint8(bytes[0])))
            taken.append(Taken{bytes});
    }
    return taken;
}

QList<int> CodesOf(const QList<Taken>& taken)
{
    QList<int> codes;
    for (const Taken& command : taken)
        codes.append(command.Code());
    return codes;
}

QList<Taken> WithCode(const QList<Taken>& taken, int code)
{
    QList<Taken> found;
    for (const Taken& command : taken) {
        if (command.Code() == code)
            found.append(command);
    }
    return found;
}

QString Shown(const QList<int>& codes)
{
    QStringList text;
    for (int code : codes)
        text.append(QString::number(code));
    return text.join(' ');
}

QStringList Notes(const Run& run)
{
    return run.errLines.filter(QRegularExpression("^note: "));
}

QString LastError(const Run& run)
{
    const QStringList errors = run.errLines.filter(errorPrefix);
    return errors.isEmpty() ? QString() : errors.last();
}

QJsonObject StatusOf(const Run& run)
{
    const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8()).object();
    return object["status"].isObject() ? object["status"].toObject() : object;
}

// The trajectory settings the virtual module keeps: a profile and switch
// flags (0x87 layout: bit 4 inverts the auto-run direction) unlike the
// defaults, so that a command carrying the defaults shows.
const QStringList ownProfile{"ZORVEK88_SIM_MAX_SPEED=5000", "ZORVEK88_SIM_MAX_ACCEL=3000",
                             "ZORVEK88_SIM_MAX_DECEL=4000", "ZORVEK88_SIM_SWITCH_FLAGS=16"};
// A module whose other-settings reply answers what command 177 set, so
// that a read-back can see the trajectory written.
const QStringList answered{"ZORVEK88_SIM_TRAJECTORY_ANSWERED=1"};
} // namespace

class CmdProceduresTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString Path(const QString& name) const { return dir.filePath(name); }

    // zorvek88-cmd-sim with the commands its module took in.
    Run RunRecorded(const QStringList& arguments, const QStringList& environment,
                    QList<Taken>& taken)
    {
        const QString received = Path("received.txt");
        QFile::remove(received);
        const Run run =
            RunTool(arguments, environment + QStringList{"ZORVEK88_SIM_RECEIVED=" + received});
        taken = ActionsIn(received);
        return run;
    }

    // A copy of the fresh module's settings file with values changed and
    // keys removed.
    QString Edited(const QString& name, const QList<QPair<QString, QVariant>>& values,
                   const QStringList& removed = {})
    {
        const QString path = Path(name);
        QFile::remove(path);
        if (!QFile::copy(Path("module.zvs"), path))
            return QString();
        QSettings settings(path, QSettings::IniFormat);
        for (const auto& value : values)
            settings.setValue(value.first, value.second);
        for (const QString& key : removed)
            settings.remove(key);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const Run read = RunTool({"--get-settings", Path("module.zvs")});
        QVERIFY2(read.exitCode == 0, qPrintable(read.errLines.join('\n')));
    }

    // The step control stands disabled in the module's own stand-alone
    // modes, as read from it before the speed goes out.
    void speedRefusedInTheModulesOwnMode_data()
    {
        QTest::addColumn<QString>("modeByte");
        QTest::addColumn<QString>("mode");
        QTest::newRow("auto-run") << "6"
                                  << "auto-run";
        QTest::newRow("BINx buttons") << "5"
                                      << "BINx";
        QTest::newRow("DC motor") << "3"
                                  << "DC-motor";
    }

    void speedRefusedInTheModulesOwnMode()
    {
        QFETCH(QString, modeByte);
        QFETCH(QString, mode);
        QList<Taken> taken;
        const Run run =
            RunRecorded({"--speed", "1000"}, {"ZORVEK88_SIM_MODE_BYTE=" + modeByte}, taken);
        QVERIFY2(run.exitCode == 3, qPrintable(run.errLines.join('\n')));
        QCOMPARE(Shown(CodesOf(taken)), QString());
        QVERIFY2(LastError(run).contains("--speed") && LastError(run).contains(mode),
                 qPrintable(run.errLines.join('\n')));
    }

    // "Set zero" as the window's button: refused where the position page is
    // disabled; a target the module holds elsewhere goes to 0 first, in a
    // trajectory command that carries what the module holds (its profile,
    // its switch flags, its auto-run and BINx buttons flags), then home.
    void homeKeepsWhatTheModuleHolds_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<int>("modeFlags");
        QTest::newRow("DC-motor mode: refused")
            << (QStringList{"ZORVEK88_SIM_MODE_BYTE=3", "ZORVEK88_SIM_TARGET=1500"} + ownProfile)
            << 3 << "" << 0;
        QTest::newRow("a target held elsewhere")
            << (QStringList{"ZORVEK88_SIM_TARGET=1500"} + ownProfile) << 0 << "177 179" << 0;
        QTest::newRow("a target held elsewhere, BINx buttons mode")
            << (QStringList{"ZORVEK88_SIM_MODE_BYTE=5", "ZORVEK88_SIM_TARGET=1500"} + ownProfile)
            << 0 << "177 179" << int(OutputReport::trajModeBINxButtons);
        QTest::newRow("a target held elsewhere, auto-run mode")
            << (QStringList{"ZORVEK88_SIM_MODE_BYTE=6", "ZORVEK88_SIM_TARGET=1500"} + ownProfile)
            << 0 << "177 179" << int(OutputReport::trajModeAutoRun);
    }

    void homeKeepsWhatTheModuleHolds()
    {
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QString, codes);
        QFETCH(int, modeFlags);
        QList<Taken> taken;
        const Run run = RunRecorded({"--home"}, environment, taken);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errLines.join('\n')));
        QCOMPARE(Shown(CodesOf(taken)), codes);
        if (exitCode != 0) {
            QVERIFY2(LastError(run).contains("--home") && LastError(run).contains("DC-motor"),
                     qPrintable(run.errLines.join('\n')));
            return;
        }
        const Taken& trajectory = taken.first();
        QCOMPARE(trajectory.LE32(OutputReport::trajTargetPosition), 0);
        QCOMPARE(trajectory.LE32(OutputReport::trajMaxSpeed), 5000);
        QCOMPARE(trajectory.LE32(OutputReport::trajMaxAccel), 3000);
        QCOMPARE(trajectory.LE32(OutputReport::trajMaxDecel), 4000);
        // End switch off, normally open, direction inverted.
        QCOMPARE(trajectory.At(OutputReport::trajSwitchFlags),
                 int(OutputReport::trajSwitchInvertDirection));
        QCOMPARE(trajectory.At(OutputReport::trajModeFlags), modeFlags);
    }

    // The module's trajectory settings are held within the field table as
    // they are read, so a move goes out with them held; a profile that
    // cannot move is refused before anything is sent. Either way nothing is
    // said to move that was not sent.
    void positionWithTheModulesOwnProfile_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("maxSpeedSent"); // 0: no trajectory command
        QTest::addColumn<QString>("word");
        QTest::newRow("MaxSpeed above the table")
            << QStringList{"ZORVEK88_SIM_MAX_SPEED=7000000"} << 0 << 6000000 << "";
        QTest::newRow("MaxSpeed 0")
            << QStringList{"ZORVEK88_SIM_MAX_SPEED=0"} << 3 << 0 << "MaxSpeed";
    }

    void positionWithTheModulesOwnProfile()
    {
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(int, maxSpeedSent);
        QFETCH(QString, word);
        QList<Taken> taken;
        const Run run = RunRecorded({"--position", "500"}, environment, taken);
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errLines.join('\n')));
        const QList<Taken> moves = WithCode(taken, Command::writeTrajectory);
        if (maxSpeedSent == 0) {
            QCOMPARE(moves.size(), 0);
            QVERIFY2(!run.out.contains("Moving to position"), qPrintable(run.out));
            QVERIFY2(LastError(run).contains("--position") && LastError(run).contains(word),
                     qPrintable(run.errLines.join('\n')));
            return;
        }
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves[0].LE32(OutputReport::trajTargetPosition), 500);
        QCOMPARE(moves[0].LE32(OutputReport::trajMaxSpeed), maxSpeedSent);
        QVERIFY2(run.out.contains("Moving to position 500"), qPrintable(run.out));
    }

    // Duties and frequencies outside their sets are refused by the options
    // before the module is touched: no PWM command.
    void pwmOutsideItsSetSendsNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("word");
        QTest::newRow("duty A 150") << QStringList{"--pwm", "150,0"} << "duty A";
        QTest::newRow("duty B -101") << QStringList{"--pwm", "10,-101"} << "duty B";
        QTest::newRow("frequency 0")
            << QStringList{"--pwm", "10,0", "--pwm-frequency", "0"} << "--pwm-frequency";
    }

    void pwmOutsideItsSetSendsNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, word);
        QList<Taken> taken;
        const Run run = RunRecorded(arguments, {"ZORVEK88_SIM_MODE_BYTE=3"}, taken);
        QVERIFY2(run.exitCode == 1, qPrintable(run.errLines.join('\n')));
        QCOMPARE(WithCode(taken, Command::writePWM).size(), 0);
        QVERIFY2(LastError(run).contains(word), qPrintable(run.errLines.join('\n')));
    }

    // PWMMode clears BINxButtonsMode, as the window's setup panel does: the
    // record goes out in DC-motor mode (mode byte 3), never as BINx (5).
    void pwmModeClearsBinxButtonsMode()
    {
        const QString file = Edited("pwm-binx.zvs", {{"DriverSettings/PWMMode", true},
                                                     {"DriverSettings/BINxButtonsMode", true}});
        QList<Taken> taken;
        const Run run =
            RunRecorded({"--settings", file, "--get-settings", Path("after.zvs")}, {}, taken);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        const QList<Taken> writes = WithCode(taken, Command::writeDriverValues);
        QVERIFY(!writes.isEmpty());
        for (const Taken& write : writes)
            QCOMPARE(write.At(OutputReport::driverModeByte), int(DriverMode::dcMotor));
        QSettings after(Path("after.zvs"), QSettings::IniFormat);
        QCOMPARE(after.value("DriverSettings/PWMMode").toBool(), true);
        QCOMPARE(after.value("DriverSettings/BINxButtonsMode").toBool(), false);
    }

    // A values reply gets the position panel's rules: the requested speed
    // within MaxSpeed, signed by the auto-run direction, and every value
    // within the field table.
    void valuesReplyGetsTheTrajectoryRules_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("requested speed within MaxSpeed")
            << QStringList{"ZORVEK88_SIM_MAX_SPEED=5000"} << "RequestedSpeed" << 5000;
        QTest::newRow("requested speed inverted")
            << QStringList{"ZORVEK88_SIM_MAX_SPEED=5000", "ZORVEK88_SIM_SWITCH_FLAGS=19"}
            << "RequestedSpeed" << -5000;
        QTest::newRow("MaxSpeed above the table")
            << QStringList{"ZORVEK88_SIM_MAX_SPEED=7000000"} << "MaxSpeed" << 6000000;
        QTest::newRow("MaxAccel above the table")
            << QStringList{"ZORVEK88_SIM_MAX_ACCEL=6000000"} << "MaxAccel" << 5000000;
    }

    void valuesReplyGetsTheTrajectoryRules()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, key);
        QFETCH(int, expected);
        const QString file = Path("rules.zvs");
        const Run run = RunTool({"--get-settings", file}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QSettings saved(file, QSettings::IniFormat);
        QCOMPARE(saved.value("TrajectorySettings/" + key).toInt(), expected);
        const Run check = RunTool({"--check-settings", file});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.errLines.join('\n')));
    }

    // A settings write sends every key it holds that the module takes: the
    // trajectory too when the file has its keys, carrying the target the
    // module holds, so that the motor does not move.
    void settingsWriteSendsTheTrajectoryItHolds_data()
    {
        QTest::addColumn<bool>("trajectoryKeys");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("target");
        QTest::newRow("trajectory keys") << true << QStringList{} << 0;
        QTest::newRow("trajectory keys, a target held")
            << true << QStringList{"ZORVEK88_SIM_TARGET=1500"} << 1500;
        QTest::newRow("driver keys only")
            << false << QStringList{"ZORVEK88_SIM_TARGET=1500"} << 1500;
    }

    void settingsWriteSendsTheTrajectoryItHolds()
    {
        QFETCH(bool, trajectoryKeys);
        QFETCH(QStringList, environment);
        QFETCH(int, target);
        QString file = Edited("trajectory.zvs", {{"TrajectorySettings/MaxSpeed", 4000},
                                                 {"TrajectorySettings/MaxAccel", 1500}});
        if (!trajectoryKeys) {
            QSettings settings(file, QSettings::IniFormat);
            settings.remove("TrajectorySettings");
        }
        QList<Taken> taken;
        const Run run =
            RunRecorded({"--settings", file, "--status", "--json"}, environment + answered, taken);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        const QList<int> codes = CodesOf(taken);
        QVERIFY2(codes.contains(Command::writeDriverValues) &&
                     codes.contains(Command::setDriverName) &&
                     codes.contains(Command::saveDriverValues),
                 qPrintable(Shown(codes)));
        const QList<Taken> trajectories = WithCode(taken, Command::writeTrajectory);
        QCOMPARE(trajectories.size(), trajectoryKeys ? 1 : 0);
        if (trajectoryKeys) {
            QCOMPARE(trajectories[0].LE32(OutputReport::trajTargetPosition), target);
            QCOMPARE(trajectories[0].LE32(OutputReport::trajMaxSpeed), 4000);
            QCOMPARE(trajectories[0].LE32(OutputReport::trajMaxAccel), 1500);
        }
        // The motor stands where it stood.
        QCOMPARE(StatusOf(run)["position_steps"].toInt(), target);
        QCOMPARE(StatusOf(run)["speed_steps_per_s"].toInt(), 0);
    }

    // The read-back compares everything the module reports back and names
    // what it did not take.
    void settingsReadBackNamesWhatDidNotTake_data()
    {
        QTest::addColumn<QString>("fixed"); // ZORVEK88_SIM_FIXED
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("named"); // a pattern
        QTest::newRow("I2C address") << "address"
                                     << "DriverSettings/I2CAddress" << QVariant(33) << "I2CAddress";
        QTest::newRow("Modbus setting")
            << "modbus"
            << "DriverSettings/ModbusConfig" << QVariant(4) << "ModbusConfig";
        QTest::newRow("temperature limit")
            << "temperature"
            << "DriverSettings/TemperatureLimit" << QVariant(70) << "TemperatureLimit";
        QTest::newRow("idle current")
            << "idle"
            << "DriverSettings/IdleCurrent" << QVariant(0.8) << "IdleCurrent";
        QTest::newRow("reduced current")
            << "reduced"
            << "DriverSettings/ReducedCurrent" << QVariant(0.3) << "ReducedCurrent";
        QTest::newRow("mode byte")
            << "mode"
            << "DriverSettings/BINxButtonsMode" << QVariant(true) << "BINxButtonsMode|mode byte";
        QTest::newRow("trajectory")
            << "maxspeed"
            << "TrajectorySettings/MaxSpeed" << QVariant(4000) << "MaxSpeed";
    }

    void settingsReadBackNamesWhatDidNotTake()
    {
        QFETCH(QString, fixed);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, named);
        const QString file = Edited("untaken.zvs", {{key, value}});
        QList<Taken> taken;
        const Run run = RunRecorded({"--settings", file},
                                    answered + QStringList{"ZORVEK88_SIM_FIXED=" + fixed}, taken);
        QVERIFY2(run.exitCode == 3, qPrintable(run.out + run.errLines.join('\n')));
        QVERIFY(CodesOf(taken).contains(Command::writeDriverValues));
        QVERIFY2(LastError(run).contains(QRegularExpression(named)),
                 qPrintable(run.errLines.join('\n')));
        QVERIFY2(!run.out.contains("written to module"), qPrintable(run.out));
    }

    // A step speed held within the window's range is told on stderr, with
    // what the module then makes; the call still succeeds.
    void heldSpeedIsTold_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<quint32>("period");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("held");
        // 4 800 000 / 250 000 = 19.2 ticks: period 18 (19 ticks), 252631 steps/s.
        QTest::newRow("forward") << "4800000" << quint32(18) << 1 << true;
        QTest::newRow("reverse") << "-4800000" << quint32(18) << 0 << true;
        QTest::newRow("within the range") << "1000" << quint32(4799) << 1 << false;
    }

    void heldSpeedIsTold()
    {
        QFETCH(QString, asked);
        QFETCH(quint32, period);
        QFETCH(int, direction);
        QFETCH(bool, held);
        QList<Taken> taken;
        const Run run = RunRecorded({"--speed", asked}, {}, taken);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QCOMPARE(Shown(CodesOf(taken)), QString("144"));
        QCOMPARE(quint32(taken[0].LE32(OutputReport::stepPeriod)), period);
        QCOMPARE(taken[0].At(OutputReport::stepDirection), direction);
        const QStringList notes = Notes(run);
        if (!held) {
            QVERIFY2(notes.isEmpty(), qPrintable(notes.join('\n')));
            return;
        }
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes[0].contains("--speed") && notes[0].contains("250000"), qPrintable(notes[0]));
        QVERIFY2((notes[0] + run.out).contains("252631"), qPrintable(notes[0] + "\n" + run.out));
    }
};

ZORVEK_REGISTER_TEST(CmdProceduresTest)
#include "tst_procedures.moc"
