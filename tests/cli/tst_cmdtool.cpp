// zorvek88-cmd as users call it: zorvek88-cmd-sim run as a process against
// its virtual module, judged by its exit status, its output and the files
// it writes.

#include "cmdtoolrun.h"
#include "config/settingsfields.h"
#include "testregistry.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Error lines name the program as it was called.
const QString errorPrefix = "zorvek88-cmd-sim: ";

// Takes the last non-empty line of stdout as JSON. A call that ran other actions prints one object
// with the status nested under "status", and that inner object is returned; a lone --status prints
// the status object itself. Output that does not parse, including an empty stdout (value(-1) gives
// an empty string), yields an empty object, which callers test with isEmpty.
QJsonObject StatusOf(const Run& run)
{
    QJsonParseError error{};
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const QJsonDocument document =
        QJsonDocument::fromJson(lines.value(lines.size() - 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonObject();
    // With other actions in the call, the status is one of the results.
    const QJsonObject object = document.object();
    // An object whose "status" member is not itself an object is the status, so "status" as a
    // plain field of the status would not be mistaken for the nesting.
    return object["status"].isObject() ? object["status"].toObject() : object;
}

// stdout as the one JSON object it must be, or an empty object.
QJsonObject OnlyObject(const Run& run)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    // Exactly one newline means one line ending in a newline: "{...}\n" passes, while an indented
    // object over several lines, or text printed before the object, is refused even if it parses.
    // An array parses too but is not an object.
    if (error.error != QJsonParseError::NoError || !document.isObject() || run.out.count('\n') != 1)
        return QJsonObject();
    return document.object();
}

// The name's position among the comma-separated header fields, or -1 when no column has that name.
int RealTimeColumn(const QString& header, const QString& name)
{
    return header.split(',').indexOf(name);
}

// Truncates, because the temporary folder is shared by all tests and an earlier test may have left
// a longer file under the same name.
void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A missing or unreadable file reads as an empty array, so a comparison against it fails rather
// than stopping the test.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// QTest runs the private slots in declaration order, each _data function before its test, and all
// of them share the one temporary folder for the object's lifetime. That is why several tests
// remove or rewrite a file before using it.
class CmdToolTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // A file name inside the shared temporary folder; nothing is created by this call.
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    // The simulator's defaults are checked against what --list and --status --json report in two
    // separate calls.
    void statusJsonCarriesTheLiveValues()
    {
        const Run list = RunTool({"--list"});
        QCOMPARE(list.exitCode, 0);
        const QStringList listed = list.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(listed.size(), 1);
        // The listed line must end with the firmware version and the word for the application, not
        // the boot loader.
        QVERIFY2(listed[0].endsWith("firmware 0x0121  application"), qPrintable(listed[0]));

        // ZORVEK88_SIM_ENABLE=1 raises the enable input, which the checks below expect as
        // inputs.enable true and driver status 2, "Driver Active".
        const Run run = RunTool({"--status", "--json"}, {"ZORVEK88_SIM_ENABLE=1"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errLines.isEmpty(), qPrintable(run.errLines.join('\n')));
        const QJsonObject status = StatusOf(run);
        QVERIFY2(!status.isEmpty(), qPrintable(run.out));
        // The text before the first double space of the listing is the serial, so the status must
        // name the same module that --list found.
        QCOMPARE(status["serial"].toString(), listed[0].section("  ", 0, 0));
        QCOMPARE(status["name"].toString(), QString("Virtual bench module"));
        QCOMPARE(status["firmware_version"].toString(), QString("0x0121"));
        QCOMPARE(status["bootloader_mode"].toBool(), false);
        // Live readings are compared with a tolerance: within 0.5 V of 24 V and within 2 °C of 25
        // °C.
        QVERIFY(qAbs(status["supply_voltage_v"].toDouble() - 24.0) < 0.5);
        QVERIFY(qAbs(status["temperature_c"].toDouble() - 25.0) < 2.0);
        QCOMPARE(status["inputs"].toObject()["enable"].toBool(), true);
        QCOMPARE(status["inputs"].toObject()["step"].toBool(), false);
        QCOMPARE(status["driver_status"].toInt(), 2);
        QCOMPARE(status["driver_status_text"].toString(), QString("Driver Active"));
        QCOMPARE(status["fault_flags"].toInt(), 0);
        // Only the number of fault entries is fixed here, not their names.
        QCOMPARE(status["faults"].toObject().size(), 6);
        QCOMPARE(status["tick_rate_per_s"].toInt(), 50000);
    }

    // Each action once, judged by the status the same call prints after it.
    void actionsShowInTheStatusOfTheSameCall_data()
    {
        // Each row gives the action's arguments, the simulator settings, one status key and the
        // value it must hold once the action has run.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // A name change needs no enable input; the other rows that move or change the driver state
        // set one.
        QTest::newRow("name") << QStringList{"--name", "Axis 7"} << QStringList{} << "name"
                              << QVariant("Axis 7");
        // --wait keeps the call going until the move ends, so the status read afterwards already
        // shows 1200.
        QTest::newRow("position and wait")
            << QStringList{"--position", "1200", "--wait"} << QStringList{"ZORVEK88_SIM_ENABLE=1"}
            << "position_steps" << QVariant(1200);
        // Within the soft limits the window starts with (0 to 100000): the
        // module holds none of its own.
        QTest::newRow("home, then a move from there")
            << QStringList{"--home", "--position", "800", "--wait"}
            << QStringList{"ZORVEK88_SIM_ENABLE=1"} << "position_steps" << QVariant(800);
        // A negative speed still leaves the module in step/direction mode; only mode_text is
        // checked, not the direction.
        QTest::newRow("speed") << QStringList{"--speed", "-2000"}
                               << QStringList{"ZORVEK88_SIM_ENABLE=1"} << "mode_text"
                               << QVariant("Step/Dir");
        // --sleep shows as the driver's disabled-sleep text rather than as a change to the enable
        // input.
        QTest::newRow("sleep") << QStringList{"--sleep"} << QStringList{"ZORVEK88_SIM_ENABLE=1"}
                               << "driver_status_text" << QVariant("Driver Disabled (Sleep)");
        // An update from the simulator's old firmware must end with 0x0121, the version --list
        // reports by default.
        QTest::newRow("update from an old firmware")
            << QStringList{"--update-firmware", "--yes"} << QStringList{"ZORVEK88_SIM_FIRMWARE=old"}
            << "firmware_version" << QVariant("0x0121");
        // An update started in the boot loader must leave it, so bootloader_mode reads false
        // afterwards.
        QTest::newRow("update from the boot loader")
            << QStringList{"--update-firmware", "--yes"}
            << QStringList{"ZORVEK88_SIM_FIRMWARE=corrupted"} << "bootloader_mode"
            << QVariant(false);
        // Without --yes the call still exits with 0, and the old version 0x0120 stays.
        QTest::newRow("no update without yes")
            << QStringList{"--update-firmware"} << QStringList{"ZORVEK88_SIM_FIRMWARE=old"}
            << "firmware_version" << QVariant("0x0120");
    }

    // --status --json goes after the row's own arguments, so the status is read after the actions
    // have run.
    void actionsShowInTheStatusOfTheSameCall()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // The nested status of the combined output is what StatusOf returns for this call.
        const Run run = RunTool(arguments + QStringList{"--status", "--json"}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        const QJsonObject status = StatusOf(run);
        QVERIFY2(!status.isEmpty(), qPrintable(run.out));
        // QVariant comparison makes the JSON number 1200 match the int in the row and the JSON
        // string match the QString.
        QCOMPARE(status[key].toVariant(), expected);
    }

    // A target outside the soft limits is held at the limit, as the window's
    // target box holds it, and the call says so.
    void targetOutsideTheLimitsIsHeldAndTold()
    {
        // -800 lies below the lower soft limit of 0, so the move goes to 0 and the call still
        // succeeds.
        const Run run = RunTool({"--position", "-800", "--wait", "--status", "--json"},
                                {"ZORVEK88_SIM_ENABLE=1"});
        QCOMPARE(run.exitCode, 0);
        // The note is the whole of stderr: no error prefix and no other line.
        QCOMPARE(run.errLines, QStringList{"note: --position -800 is outside the soft limits "
                                           "0..100000; moving to 0"});
        QCOMPARE(QJsonDocument::fromJson(run.out.toUtf8())
                     .object()["status"]
                     .toObject()["position_steps"]
                     .toInt(),
                 0);
    }

    // Values edited in a settings file, written to the module and read back into a new file must
    // give that file byte for byte. The round trip therefore covers every edited key and the file
    // format the tool writes.
    void settingsWrittenThenReadGiveTheSameFile()
    {
        const QString original = Path("module.zvs");
        const QString edited = Path("edited.zvs");
        const QString readBack = Path("readback.zvs");
        // Starts from the module's own settings, so every key the tool writes is present before
        // some of them are edited.
        QCOMPARE(RunTool({"--get-settings", original}).exitCode, 0);
        {
            // QSettings writes its changes when it is destroyed at the end of the block, before
            // the file is copied.
            QSettings settings(original, QSettings::IniFormat);
            QCOMPARE(settings.value("DriverSettings/DriverName").toString(),
                     QString("Virtual bench module"));
            settings.setValue("DriverSettings/StepMode", 6);
            settings.setValue("DriverSettings/FullScaleCurrent", 1.5);
            settings.setValue("DriverSettings/PredriverSpeed", 2);
            settings.setValue("DriverSettings/DecayMode", 1);
            settings.setValue("DriverSettings/BlankingTime", 1.5);
            settings.setValue("DriverSettings/FixedOffTime", 20.0);
            settings.setValue("DriverSettings/MixedDecayTime", 4.5);
            settings.setValue("DriverSettings/DriverName", "Line 3 axis");
            settings.setValue("DriverSettings/I2CAddress", 33);
            settings.setValue("DriverSettings/ModbusConfig", 4);
            // Changes a trajectory limit as well, so both sections go through the module.
            settings.setValue("TrajectorySettings/PosLimitUpper", 5000);
        }
        // The file is copied under a new name and the original removed, so the read-back cannot
        // succeed by leaving the old file in place.
        QFile::copy(original, edited);
        QFile::remove(original);
        // One call writes the edited file to the module and then reads the module back into a new
        // file.
        const Run run = RunTool({"--get-settings", readBack, "--settings", edited});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QCOMPARE(QString(ReadFile(readBack)), QString(ReadFile(edited)));
    }

    // Two seconds of recording must give between 170 and 210 rows, every one with its own strictly
    // increasing time.
    void recordHoldsEveryReportOfTheTime()
    {
        const QString file = Path("record.csv");
        const Run run = RunTool({"--record", file, "--seconds", "2"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(" reports written to " + file), qPrintable(run.out));
        const QStringList lines = QString(ReadFile(file)).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.value(0).startsWith("time_s,supply_voltage_v,temperature_c,"));
        // The header line is not a report.
        const int rows = lines.size() - 1;
        QVERIFY2(rows >= 170 && rows <= 210, qPrintable(QString::number(rows)));
        // The count the tool prints must equal the rows in the file.
        QVERIFY(run.out.startsWith(QString::number(rows) + " reports written"));
        // Each row a time of its own, to the millisecond, even for reports
        // taken in by one receive tick.
        double last = -1.0;
        // Three decimals after the point and a time above the previous row's; two rows from one
        // receive tick with the same millisecond would fail here.
        for (int i = 1; i < lines.size(); ++i) {
            const QString time = lines[i].section(',', 0, 0);
            QVERIFY2(time.section('.', 1).size() == 3, qPrintable(lines[i]));
            QVERIFY2(time.toDouble() > last, qPrintable(lines[i - 1] + "\n" + lines[i]));
            last = time.toDouble();
        }
        // The first row comes within 0.2 s of the start and the last between 1.8 and 2.2 s, so the
        // recording spans the time asked for.
        QVERIFY(lines[1].section(',', 0, 0).toDouble() < 0.2);
        QVERIFY(last > 1.8 && last < 2.2);
        // Rows start once the filters stand: no voltage pulled toward 0.
        const int voltage = RealTimeColumn(lines[0], "supply_voltage_v");
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY2(qAbs(lines[i].section(',', voltage, voltage).toDouble() - 24.0) < 0.5,
                     qPrintable(lines[i]));
        // A stream that came in whole has nothing missed.
        QVERIFY2(run.out.contains("; 0 dropped by the host."), qPrintable(run.out));
    }

    // The rows use exit status 1 for a bad command line or file, 2 for a module that cannot be
    // reached or is lost, and 3 for a module that refuses an action or stops answering; each also
    // names the text its one error line must hold.
    void failuresGiveTheirStatusAndOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // ZORVEK88_SIM_MODULES sets how many modules the simulator offers: none here, two in the
        // next row.
        QTest::newRow("no module")
            << QStringList{"--status"} << QStringList{"ZORVEK88_SIM_MODULES=0"} << 2
            << "no Zorvek88 module found";
        QTest::newRow("two modules without a serial")
            << QStringList{"--status"} << QStringList{"ZORVEK88_SIM_MODULES=2"} << 1
            << "2 modules found (";
        // A serial that no module has counts as a missing module (2), not as a usage error.
        QTest::newRow("unknown serial") << QStringList{"-d", "0x01", "--status"} << QStringList{}
                                        << 2 << "module 0x01 not found";
        QTest::newRow("held by another program")
            << QStringList{"--status"} << QStringList{"ZORVEK88_SIM_IN_USE=1"} << 2
            << "is in use by another program";
        // The module disappears 400 ms into a 3 s recording.
        QTest::newRow("unplugged while recording")
            << QStringList{"--record", "lost.csv", "--seconds", "3"}
            << QStringList{"ZORVEK88_SIM_UNPLUG_AFTER_MS=400"} << 2 << "was lost during --record";
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << QStringList{} << 1 << "unknown option '--frobnicate'";
        // A duty above its range is refused from the arguments alone, with exit 1.
        QTest::newRow("value out of range")
            << QStringList{"--pwm", "120,0"} << QStringList{} << 1 << "--pwm duty A must be";
        // A valid --pwm reaches the module, which refuses it outside DC-motor mode, hence 3.
        QTest::newRow("pwm outside DC-motor mode")
            << QStringList{"--pwm", "20,20"} << QStringList{} << 3 << "not in DC-motor mode";
        // A module that stops streaming or answering: one line, never a silent 3.
        const QStringList silent{"ZORVEK88_SIM_SILENT_AFTER_MS=0"};
        // With the module silent from the start, each action that needs real-time data must report
        // that rather than end without a line.
        QTest::newRow("status without real-time data")
            << QStringList{"--status"} << silent << 3 << "sent no real-time data";
        // Only a path is made here; the data function runs before its test body, so files the rows
        // name are created there.
        QTest::newRow("recording without real-time data")
            << QStringList{"--record", Path("silent.csv"), "--seconds", "1"} << silent << 3
            << "sent no real-time data";
        QTest::newRow("move without real-time data")
            << QStringList{"--position", "100"} << silent << 3 << "sent no real-time data";
        // --settings reads the module's values first; the module falls
        // silent after that, so the read-back is what does not come.
        QTest::newRow("driver values that do not come")
            << QStringList{"--settings", Path("driver.zvs"), "--get-settings", Path("late.zvs")}
            << silent << 3 << "did not answer the read-back";
        // The trajectory goes out around where the motor stands, which a
        // silent module does not say.
        QTest::newRow("trajectory without real-time data")
            << QStringList{"--settings", Path("full.zvs")} << silent << 3
            << "sent no real-time data";
        // A move to 100000 with --wait lasts long enough for the simulated unplug at 300 ms to cut
        // it off.
        QTest::newRow("unplugged during a move")
            << QStringList{"--position", "100000", "--wait"}
            << QStringList{"ZORVEK88_SIM_UNPLUG_AFTER_MS=300"} << 2 << "was lost during --position";
        // The firmware check's outcome is known at once, not as a missing restart.
        QTest::newRow("update whose checksums disagree")
            << QStringList{"--update-firmware", "--yes"}
            << QStringList{"ZORVEK88_SIM_FIRMWARE=corrupted", "ZORVEK88_SIM_BAD_FLASH=1"} << 3
            << "did not read back as written";
        // A module left in the boot loader with a working firmware names --restart as the way out.
        QTest::newRow("boot loader with nothing to update")
            << QStringList{"--speed", "10"} << QStringList{"ZORVEK88_SIM_FIRMWARE=bootloader"} << 3
            << "start it with --restart";
        QTest::newRow("boot loader with a damaged firmware")
            << QStringList{"--speed", "10"} << QStringList{"ZORVEK88_SIM_FIRMWARE=corrupted"} << 3
            << "--update-firmware --yes";
        // What --check-settings cannot call a settings file.
        QTest::newRow("check a folder") << QStringList{"--check-settings", dir.path()}
                                        << QStringList{} << 1 << "cannot be read";
        // A file with no text and a text file without sections both count as holding no settings.
        QTest::newRow("check an empty file") << QStringList{"--check-settings", Path("empty.zvs")}
                                             << QStringList{} << 1 << "holds no settings";
        QTest::newRow("check a file of another kind")
            << QStringList{"--check-settings", Path("notes.txt")} << QStringList{} << 1
            << "holds no settings";
        QTest::newRow("write an empty file") << QStringList{"--settings", Path("empty.zvs")}
                                             << QStringList{} << 1 << "holds no settings";
        // Option syntax as getopt has it.
        QTest::newRow("operand after --") << QStringList{"--status", "--", "-v"} << QStringList{}
                                          << 1 << "unexpected argument '-v'";
        // In a group each letter is an option of its own, so the unknown letter is named alone.
        QTest::newRow("unknown option in a group")
            << QStringList{"-vz"} << QStringList{} << 1 << "unknown option '-z'";
        // A value joined to its short option is read as the value, so it fails the same way as "-d
        // 0x01".
        QTest::newRow("attached value checked")
            << QStringList{"-d0x01", "--status"} << QStringList{} << 2 << "module 0x01 not found";
    }

    // Every row first rebuilds the files the rows name, then runs its call and checks the exit
    // status and the single error line.
    void failuresGiveTheirStatusAndOneLine()
    {
        // An empty settings file and a plain text file for the check rows.
        WriteFile(Path("empty.zvs"), "");
        WriteFile(Path("notes.txt"), "Axis 4 runs at 1200 steps/s.\n");
        // full.zvs is the module's own settings, read anew for each row.
        QVERIFY(RunTool({"--get-settings", Path("full.zvs")}).exitCode == 0);
        // QFile::copy does not overwrite an existing file, so the previous row's copy is removed
        // first.
        QFile::remove(Path("driver.zvs"));
        QVERIFY(QFile::copy(Path("full.zvs"), Path("driver.zvs")));
        // The temporary QSettings object writes the file back when it is destroyed at the end of
        // the statement, without the trajectory group.
        QSettings(Path("driver.zvs"), QSettings::IniFormat).remove("TrajectorySettings");
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run run = RunTool(arguments, environment);
        // The exit status comes first; on a mismatch, stderr is printed to show why.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errLines.join('\n')));
        // No result of the failed action (a --settings before it may have held).
        QVERIFY2(!run.out.contains("reports written to") &&
                     !run.out.contains("Settings of module") && !run.out.contains(": OK"),
                 qPrintable(run.out));
        // The error is the last line; a recording that stopped says so first.
        QVERIFY(!run.errLines.isEmpty());
        // Only the last stderr line carries the error, with the program's name in front.
        QVERIFY2(run.errLines.last().startsWith(errorPrefix) &&
                     run.errLines.last().contains(message),
                 qPrintable(run.errLines.join('\n')));
        // Any other stderr line, such as the note that a recording stopped, has no prefix, so
        // exactly one line matches.
        QCOMPARE(run.errLines.filter(errorPrefix).size(), 1);
        // Nothing is claimed done that did not hold.
        QVERIFY2(!run.out.contains("set to") && !run.out.contains("Reached"), qPrintable(run.out));
    }

    // The options that set a value the field table holds take the table's
    // range: one step outside is refused before any module is touched.
    void optionRangesAreTheTables_data()
    {
        // Each row names an option, the settings key whose table entry limits it, and which end of
        // the range to cross.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("upperEnd");
        QTest::newRow("position above") << "--position"
                                        << "PosLimitUpper" << true;
        QTest::newRow("position below") << "--position"
                                        << "PosLimitLower" << false;
    }

    void optionRangesAreTheTables()
    {
        QFETCH(QString, option);
        QFETCH(QString, key);
        QFETCH(bool, upperEnd);
        // The key must exist in the field table, or the row stops here.
        const SettingsFields::Field* field = SettingsFields::Find(key);
        QVERIFY(field);
        // Done in qint64 so that one past the maximum cannot overflow the field's own type. For a
        // field ranging from 0 to 100000 the rows would pass 100001 and -1.
        const qint64 outside = upperEnd ? qint64(field->maximum) + 1 : qint64(field->minimum) - 1;
        // -v logs the connection steps to stderr, so the connection check below would see one if
        // it started.
        const Run run = RunTool({"-v", option, QString::number(outside)});
        QCOMPARE(run.exitCode, 1);
        // The error must state the table's range with both ends as whole numbers.
        const QString range =
            QString("from %1 to %2").arg(qint64(field->minimum)).arg(qint64(field->maximum));
        QVERIFY2(run.errLines.join('\n').contains(range), qPrintable(run.errLines.join('\n')));
        QVERIFY(!run.errLines.join('\n').contains("Connecting to"));
    }

    // Every file the call would write is checked before the module hears
    // anything: the log shows no connection.
    void outputPathsAreCheckedBeforeTheModuleIsTouched_data()
    {
        // Each row pairs arguments that would write to a bad path with the text of the error that
        // names it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        // Written in the data function so that "plain.txt/x.zvs" has an existing file where its
        // folder should be.
        WriteFile(Path("plain.txt"), "x");
        QTest::newRow("recording into a missing folder")
            << QStringList{"--speed", "1000", "--record", Path("missing/x.csv"), "--seconds", "1"}
            << "cannot write " + Path("missing/x.csv") + ": the folder";
        // The shared temporary folder is given as the settings file.
        QTest::newRow("settings onto a folder")
            << QStringList{"--name", "N", "--get-settings", dir.path()} << "it is a folder";
        QTest::newRow("settings under a plain file")
            << QStringList{"--name", "N", "--get-settings", Path("plain.txt/x.zvs")}
            << "is not a folder";
        QTest::newRow("log into a missing folder")
            << QStringList{"--status", "--log", Path("missing/log.txt")}
            << "cannot write the log file";
        // An existing writable file whose folder takes no new file: the
        // fresh file could not be made beside it, so nothing is changed.
        QTest::newRow("settings onto a file in a folder taking no file")
            << QStringList{"--name", "N", "--get-settings", "/proc/self/comm"}
            << "cannot write /proc/self/comm: the folder /proc/self takes no new file";
        QTest::newRow("recording onto a file in a folder taking no file")
            << QStringList{"--speed", "1000", "--record", "/proc/self/comm", "--seconds", "1"}
            << "the folder /proc/self takes no new file";
        // A link that points to itself never resolves, so the error must speak of symbolic links.
        QTest::newRow("settings into a link loop")
            << QStringList{"--name", "N", "--get-settings", Path("loop.zvs")} << "symbolic links";
        // The self-link is created here, before the test body runs for any row, and stays in the
        // shared folder afterwards.
        QFile::link(Path("loop.zvs"), Path("loop.zvs"));
    }

    void outputPathsAreCheckedBeforeTheModuleIsTouched()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // -v is appended so that any attempt to reach the module would leave "Connecting to" on
        // stderr.
        const Run run = RunTool(arguments + QStringList{"-v"});
        QCOMPARE(run.exitCode, 1);
        // A refused call prints nothing on stdout, not even the results of actions that came
        // earlier in the call.
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        QVERIFY2(run.errLines.filter("Connecting to").isEmpty(),
                 qPrintable(run.errLines.join('\n')));
        QCOMPARE(run.errLines.filter(errorPrefix).size(), 1);
        QVERIFY2(run.errLines.filter(errorPrefix).first().contains(message),
                 qPrintable(run.errLines.join('\n')));
        // No row may create the missing folder while checking it.
        QVERIFY(!QFileInfo::exists(Path("missing")));
    }

    // With --json, stdout is one JSON object whatever else the call does.
    void jsonIsOneObject_data()
    {
        // Each row gives arguments, the exit status, a key the single JSON object must hold, and
        // its value, or an invalid QVariant when only the key is checked.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        // With --status alone the object is the status itself, and the position starts at 0.
        QTest::newRow("status alone is the status")
            << QStringList{"--status"} << 0 << "position_steps" << QVariant(0);
        // With other actions the object holds one member per action; "position" carries the text
        // of the finished move.
        QTest::newRow("a move and the status")
            << QStringList{"--position", "1200", "--wait", "--status"} << 0 << "position"
            << QVariant("Reached position 1200.");
        // Actions that print no text of their own show as true.
        QTest::newRow("an action without a line")
            << QStringList{"--name", "Axis 7", "--home"} << 0 << "name" << QVariant(true);
        // The listing is checked only for its presence, since its content depends on the serial.
        QTest::newRow("a listing") << QStringList{"--list"} << 0 << "list" << QVariant();
        // --speed succeeds and keeps its result line; --pwm then fails outside DC-motor mode with
        // 3, and the object also carries the error.
        QTest::newRow("a failure names its error")
            << QStringList{"--speed", "100", "--pwm", "20,20"} << 3 << "speed"
            << QVariant("Step speed set to 100 steps/s.");
    }

    void jsonIsOneObject()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // ZORVEK88_SIM_ENABLE=1 is given for every row so the move row can run.
        const Run run = RunTool(arguments + QStringList{"--json"}, {"ZORVEK88_SIM_ENABLE=1"});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.errLines.join('\n')));
        const QJsonObject object = OnlyObject(run);
        QVERIFY2(object.contains(key), qPrintable(run.out));
        // The value is compared only when the row gives one.
        if (expected.isValid())
            QCOMPARE(object[key].toVariant(), expected);
        // The object's "error" holds the last stderr line without the program's prefix.
        if (exitCode != 0)
            QCOMPARE(errorPrefix + object["error"].toString(), run.errLines.last());
        else
            QVERIFY(!object.contains("error"));
    }

    // Short options grouped, values attached, "--" ending the options.
    void optionSyntaxAsGetoptHasIt_data()
    {
        // The serial is read from the first field of --list so that the rows give one that exists.
        QTest::addColumn<QStringList>("arguments");
        const QString serial = RunTool({"--list"}).out.section("  ", 0, 0);
        // Every row must end with the status text on stdout and the -v log line on stderr, however
        // the options are written.
        QTest::newRow("grouped") << QStringList{"-vs"};
        QTest::newRow("attached value") << QStringList{"-v", "-d" + serial, "-s"};
        QTest::newRow("grouped with an attached value") << QStringList{"-vsd" + serial};
        QTest::newRow("long option with =") << QStringList{"-v", "--serial=" + serial, "-s"};
        // A trailing "--" with no operands after it is accepted.
        QTest::newRow("end of options") << QStringList{"-vs", "--"};
    }

    void optionSyntaxAsGetoptHasIt()
    {
        QFETCH(QStringList, arguments);
        const Run run = RunTool(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QVERIFY2(run.out.contains("Supply voltage:"), qPrintable(run.out));
        // "Command line started" appears only with -v, so its presence shows that -v was taken
        // from a group or on its own.
        QVERIFY(!run.errLines.filter("Command line started").isEmpty());
    }

    // --log appends whatever the file's size; only the window's log.txt is bounded.
    void logFileIsAppendedToWhateverItsSize()
    {
        // 2000001 bytes, just over two million, must be kept whole, with the new lines only after
        // them.
        const QString file = Path("big.log");
        const QByteArray old(2000001, 'x');
        WriteFile(file, old);
        QCOMPARE(RunTool({"--status", "--log", file}).exitCode, 0);
        const QByteArray now = ReadFile(file);
        QVERIFY(now.startsWith(old));
        // The new lines are searched for only after the old bytes, so they cannot be matched
        // inside them.
        QVERIFY(now.mid(old.size()).contains("Command line started"));
    }

    // --get-settings writes a file of its own: nothing of an older one survives.
    void settingsAreReadIntoAFreshFile()
    {
        // A foreign section and an unknown key inside a known section; neither may survive the
        // read.
        const QString file = Path("reused.zvs");
        WriteFile(file, "[Foreign]\nKey=1\n[DriverSettings]\nUnknownKey=2\n");
        QCOMPARE(RunTool({"--get-settings", file}).exitCode, 0);
        QVERIFY(!ReadFile(file).contains("Foreign") && !ReadFile(file).contains("UnknownKey"));
        const Run check = RunTool({"--check-settings", file});
        // A file read from the module must pass the check with exactly one OK line.
        QVERIFY2(check.exitCode == 0 && check.out == file + ": OK\n", qPrintable(check.out));
    }

    // A name is held as its UTF-8 bytes, 32 at most; the check, --name and
    // the read-back agree on that.
    void namesCountTheBytesTheModuleStores_data()
    {
        // Each row gives a name and the exit status that --check-settings, --name and --settings
        // must all give for it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Achse Süd") << 0;
        // Two-byte "ü" makes these 31 characters 32 bytes, the most a name may hold.
        QTest::newRow("32 bytes") << QString::fromUtf8("Achse Süd Nord West Ost Mitte 1") << 0;
        // Three "ü" each add a byte to the count, so 32 characters make 35 bytes and are refused.
        QTest::newRow("32 characters, 35 bytes")
            << QString::fromUtf8("Achse Süd Süd Süd Nord West Ost1") << 1;
    }

    void namesCountTheBytesTheModuleStores()
    {
        QFETCH(QString, name);
        QFETCH(int, exitCode);
        const QString file = Path("named.zvs");
        // The module's own settings supply a file in which only the name is changed.
        QCOMPARE(RunTool({"--get-settings", file}).exitCode, 0);
        const QString text = QString::fromUtf8(ReadFile(file));
        // DriverName must have a line of its own after the first line, since the pattern below
        // needs the newline before it.
        QVERIFY(text.contains("\nDriverName="));
        WriteFile(file,
                  QString(text)
                      .replace(QRegularExpression("\nDriverName=[^\n]*"), "\nDriverName=" + name)
                      .toUtf8());
        // The check, the option and the write to the module must agree on the same name.
        QCOMPARE(RunTool({"--check-settings", file}).exitCode, exitCode);
        QCOMPARE(RunTool({"--name", name, "--status"}).exitCode, exitCode);
        const Run write = RunTool({"--settings", file});
        QVERIFY2(write.exitCode == exitCode, qPrintable(write.errLines.join('\n')));
        // Only an accepted name is written; the result line begins with the file's path.
        if (exitCode == 0)
            QVERIFY(write.out.startsWith("Settings " + file + " written"));
    }

    // A file written anew keeps the mode of the one it replaces, a new one
    // gets the mode of any new file, and a link stays with its file replaced.
    void outputFilesKeepModeAndLinks_data()
    {
        // Each row gives an output option, how the target is prepared, and the mode bits the
        // written file must have.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("mode");
        // The same four cases run for settings files and for recordings.
        for (const QString option : {"--get-settings", "--record"}) {
            const QByteArray o = option.toUtf8();
            // Replacing a 0600 file keeps 0600 rather than taking the umask's mode.
            QTest::addRow("%s onto a 0600 file", o.constData()) << option << "0600 file" << 0600;
            // A new file gets 0666 less the umask: 0600 under 077, 0644 under 022.
            QTest::addRow("%s, new file under umask 077", o.constData())
                << option << "umask 077" << 0600;
            QTest::addRow("%s, new file under umask 022", o.constData())
                << option << "umask 022" << 0644;
            // Written through a link, the file it points to gets the new contents and keeps its
            // 0640.
            QTest::addRow("%s through a link to a 0640 file", o.constData())
                << option << "link" << 0640;
        }
    }

    // Each row runs in its own temporary folder so the count of files at the end is exact.
    void outputFilesKeepModeAndLinks()
    {
        QFETCH(QString, option);
        QFETCH(QString, setup);
        QFETCH(int, mode);
        QTemporaryDir folder;
        const QString file = folder.filePath("out.file");
        QString given = file;
        // 022 for every row except the umask 077 one.
        mode_t mask = 022;
        if (setup == "0600 file" || setup == "link") {
            WriteFile(file, "old\n");
            // 0640 for the file behind the link, 0600 otherwise.
            QFile::setPermissions(file, setup == "link" ? QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ReadGroup
                                                        : QFile::ReadOwner | QFile::WriteOwner);
        }
        if (setup == "link") {
            given = folder.filePath("link.file");
            // The target is relative, "out.file", so the link resolves inside the folder that
            // holds it.
            QVERIFY(QFile::link("out.file", given));
        }
        if (setup == "umask 077")
            mask = 077;
        QStringList arguments{option, given};
        // A short recording is enough to produce a header.
        if (option == "--record")
            arguments << "--seconds"
                      << "0.3";
        // The umask set in this process is inherited by the started tool; the old one is restored
        // as soon as the call returns.
        const mode_t before = ::umask(mask);
        const Run run = RunTool(arguments);
        ::umask(before);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        // The contents are read through the file's own path, which the link points to.
        QVERIFY(ReadFile(file).startsWith(option == "--record" ? "time_s," : "[DriverSettings]"));
        struct stat status
        {
        };
        // stat follows links, so for the link row this is the mode of the target file.
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &status), 0);
        // Compared as octal text, so a failure shows, say, 644 against 600.
        QCOMPARE(QString::number(status.st_mode & 0777, 8), QString::number(mode, 8));
        // The link must still point to the file and not have been replaced by a regular file.
        if (setup == "link")
            QCOMPARE(QFileInfo(given).symLinkTarget(), QFileInfo(file).absoluteFilePath());
        // Only the file and, in the link row, the link remain: no temporary file is left beside
        // them.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
                 setup == "link" ? 2 : 1);
    }

    // A write that fails on the way leaves the older file as it was and no
    // temporary file beside it.
    void failedWritesKeepTheOldFile_data()
    {
        // Each row gives the arguments, before the file's path is appended, and the text the
        // failure must report.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("--get-settings")
            << QStringList{"--get-settings"} << "the file could not be written";
        // The recording fails with the system's text for a file past its size limit.
        QTest::newRow("--record") << QStringList{"--seconds", "0.5", "--record"}
                                  << "File too large";
    }

    void failedWritesKeepTheOldFile()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString file = folder.filePath("kept.file");
        WriteFile(file, "old\n");
        // The 512-byte limit makes either output fail partway through writing, while the 4-byte
        // old file can still be read.
        const Run run = RunToolOnAFullDisk(arguments << file);
        // A failed write counts as a failed action, with 3, not as a usage error.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.errLines.join('\n').contains(message), qPrintable(run.errLines.join('\n')));
        // The old contents must survive byte for byte.
        QCOMPARE(ReadFile(file), QByteArray("old\n"));
        // No temporary file may remain next to the kept one.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList{"kept.file"});
    }

    // The module's name goes back as the bytes it holds unless it was
    // changed: its name reply shows "Süd" as "SÃ¼d", which must not go back
    // as the UTF-8 of "SÃ¼d" (and grow on every write).
    void namesGoBackAsTheModuleHoldsThem_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %1 the settings file
        QTest::addColumn<QByteArray>("fileText");   // written before, unless empty
        QTest::addColumn<QString>("sent");          // command 192 from its code on, as hex
        // Command code 192 followed by the four name bytes that ZORVEK88_SIM_NAME_HEX gives the
        // module.
        const QString asHeld = "c0 53 c3 bc 64";
        // Settings read from the module and written straight back must send the name unchanged.
        QTest::newRow("settings file read from the module")
            << QStringList{"--get-settings", "%1", "--settings", "%1"} << QByteArray() << asHeld;
        // A file giving the name as the module's reply shows it, as the UTF-8 of the shown
        // characters, must still send the bytes the module holds.
        QTest::newRow("settings file naming it as read")
            << QStringList{"--settings", "%1"}
            << QByteArray("[DriverSettings]\nStepMode=4\nDriverName=S\xc3\x83\xc2\xbc"
                          "d\n")
            << asHeld;
        // The shown form passed to --name must also be mapped back to the held bytes.
        QTest::newRow("--name as the module shows it")
            << QStringList{"--name", QString::fromLatin1("S\xc3\xbc"
                                                         "d")}
            << QByteArray() << asHeld;
        // A different name goes out as its own UTF-8 bytes.
        QTest::newRow("--name changed")
            << QStringList{"--name", "Nord"} << QByteArray() << "c0 4e 6f 72 64";
        // The name typed as UTF-8 gives the same bytes the module already holds.
        QTest::newRow("--name typed as the module means it")
            << QStringList{"--name", QString::fromUtf8("Süd")} << QByteArray() << asHeld;
    }

    void namesGoBackAsTheModuleHoldsThem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, fileText);
        QFETCH(QString, sent);
        const QString file = Path("named.zvs");
        // Removed so that a file left by an earlier row cannot feed into this one.
        QFile::remove(file);
        if (!fileText.isEmpty())
            WriteFile(file, fileText);
        const QString received = Path("received.txt");
        QStringList given;
        for (const QString& argument : arguments)
            given << (argument == "%1" ? file : argument);
        // The module's name bytes, and the file in which the simulator records each command it
        // receives as a hex line from the code on.
        const QStringList environment{"ZORVEK88_SIM_NAME_HEX=53c3bc64",
                                      "ZORVEK88_SIM_RECEIVED=" + received};
        // Reading the settings runs as a call of its own; the rest of the arguments form the call
        // whose name command is checked.
        if (given.first() == "--get-settings") {
            QCOMPARE(RunTool(given.mid(0, 2), environment).exitCode, 0);
            given = given.mid(2);
        }
        const Run run = RunTool(given, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QStringList names;
        // Only name commands (code 192, "c0") are kept, and exactly one must have been sent, with
        // the expected bytes.
        for (const QByteArray& line : ReadFile(received).split('\n')) {
            if (line.startsWith("c0"))
                names << QString(line);
        }
        QCOMPARE(names, QStringList{sent});
    }

    // Control characters of a name or a file name are shown escaped in the
    // text output, the error lines and the log; JSON keeps them as JSON does.
    void controlCharactersAreShownEscaped()
    {
        // Removed first because --log appends.
        const QString log = Path("escaped.log");
        QFile::remove(log);
        // The name holds a newline byte; -v and --log show how it is printed.
        const Run named = RunTool({"--name", "Line\n2", "--status", "-v", "--log", log});
        QVERIFY2(named.exitCode == 0, qPrintable(named.errLines.join('\n')));
        // The newline is printed as the two characters backslash and n.
        const QString changing = "Changing device custom name to: Line\\n2";
        QVERIFY2(!named.errLines.filter(changing).isEmpty(), qPrintable(named.errLines.join('\n')));
        // No stderr line that is only "2", so the newline did not split a line.
        QVERIFY(!named.errLines.contains("2"));
        QVERIFY(QString::fromUtf8(ReadFile(log)).contains(changing));
        QVERIFY(!ReadFile(log).contains("Line\n2"));
        // The module skips the newline byte in its reply.
        QVERIFY2(named.out.contains("\nName:            Line2\n"), qPrintable(named.out));

        // "…" is held as e2 80 a6; its reply shows U+0080, a C1 control.
        const QStringList ellipsis{"ZORVEK88_SIM_NAME_HEX=4163687365e280a6"};
        // The reply's U+0080 is shown escaped as \x80, while the characters around it stay as they
        // are.
        const QString shown = QString::fromUtf8("Achseâ\\x80¦");
        const Run status = RunTool({"--status", "-v"}, ellipsis);
        QCOMPARE(status.exitCode, 0);
        QVERIFY2(status.out.contains("\nName:            " + shown + "\n"), qPrintable(status.out));
        QVERIFY(!status.errLines.filter("Device name: " + shown).isEmpty());
        // The raw control character appears neither on stdout nor on stderr.
        QVERIFY(!status.out.contains(QChar(0x80)) &&
                !status.errLines.join('\n').contains(QChar(0x80)));
        const Run json = RunTool({"--status", "--json"}, ellipsis);
        // JSON carries the name as received, with U+0080 kept as a character.
        QCOMPARE(StatusOf(json)["name"].toString(),
                 QString::fromUtf8("Achseâ") + QChar(0x80) + QString::fromUtf8("¦"));

        // An escape sequence in the file name: the file is still written under that exact name.
        const QString escFile = Path("a\x1b[31mred.zvs");
        const Run written = RunTool({"--get-settings", escFile});
        QCOMPARE(written.exitCode, 0);
        QVERIFY(QFileInfo::exists(escFile));
        // The result line names the file with the escape byte shown as \x1b.
        QVERIFY2(written.out.endsWith(" written to " + Path("a\\x1b[31mred.zvs") + ".\n"),
                 qPrintable(written.out));
        QVERIFY(!written.out.contains('\x1b'));
        // A path under a folder that does not exist is refused with exit 1, and its error line
        // shows the escape byte escaped as well.
        const Run refused = RunTool({"--get-settings", Path("no\x1b[1mfolder/x.zvs")});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(
            refused.errLines.join('\n').contains("cannot write " + Path("no\\x1b[1mfolder/x.zvs")),
            qPrintable(refused.errLines.join('\n')));
        QVERIFY(!refused.errLines.join('\n').contains('\x1b'));
    }

    // A file with out-of-range values is refused by the check, which lists each bad value, and by
    // --settings before any output.
    void badSettingsFileIsRefusedBeforeTheModuleIsTouched()
    {
        const QString file = Path("bad.zvs");
        // StepMode=15 and TemperatureLimit=500 lie outside their ranges; DecayMode=2 is within
        // range and must not be listed.
        WriteFile(file, "[DriverSettings]\nStepMode=15\nDecayMode=2\nTemperatureLimit=500\n");
        // With no module present the check still runs and fails only on the file's values.
        const Run check = RunTool({"--check-settings", file}, {"ZORVEK88_SIM_MODULES=0"});
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.out.contains("StepMode=15") && check.out.contains("TemperatureLimit=500"),
                 qPrintable(check.out));
        QVERIFY(!check.out.contains("DecayMode"));

        // The refused file stops the whole call: no status and no JSON object, only the error on
        // stderr.
        const Run write = RunTool({"--settings", file, "--status", "--json"});
        QCOMPARE(write.exitCode, 1);
        QVERIFY(write.out.isEmpty());
        QVERIFY(write.errLines.join('\n').contains("StepMode=15"));
    }
};

ZORVEK_REGISTER_TEST(CmdToolTest)
#include "tst_cmdtool.moc"
