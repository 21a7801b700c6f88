// zorvek88-cmd as users call it: zorvek88-cmd-sim run as a process against
// its virtual module, judged by its exit status, its output and the files
// it writes.

#include "testregistry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run
{
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

// The virtual module's settings (ZORVEK88_SIM_...) go in environment.
Run RunTool(const QStringList& arguments, const QStringList& environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(ZORVEK88_CMD_SIM, arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errLines =
        QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

QJsonObject StatusOf(const Run& run)
{
    QJsonParseError error{};
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const QJsonDocument document =
        QJsonDocument::fromJson(lines.value(lines.size() - 1).toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

void WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class CmdToolTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    void statusJsonCarriesTheLiveValues()
    {
        const Run list = RunTool({"--list"});
        QCOMPARE(list.exitCode, 0);
        const QStringList listed = list.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(listed.size(), 1);
        QVERIFY2(listed[0].endsWith("firmware 0x0121  application"), qPrintable(listed[0]));

        const Run run = RunTool({"--status", "--json"}, {"ZORVEK88_SIM_ENABLE=1"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.errLines.isEmpty(), qPrintable(run.errLines.join('\n')));
        const QJsonObject status = StatusOf(run);
        QVERIFY2(!status.isEmpty(), qPrintable(run.out));
        QCOMPARE(status["serial"].toString(), listed[0].section("  ", 0, 0));
        QCOMPARE(status["name"].toString(), QString("Virtual bench module"));
        QCOMPARE(status["firmware_version"].toString(), QString("0x0121"));
        QCOMPARE(status["bootloader_mode"].toBool(), false);
        QVERIFY(qAbs(status["supply_voltage_v"].toDouble() - 24.0) < 0.5);
        QVERIFY(qAbs(status["temperature_c"].toDouble() - 25.0) < 2.0);
        QCOMPARE(status["inputs"].toObject()["enable"].toBool(), true);
        QCOMPARE(status["inputs"].toObject()["step"].toBool(), false);
        QCOMPARE(status["driver_status"].toInt(), 2);
        QCOMPARE(status["driver_status_text"].toString(), QString("Driver Active"));
        QCOMPARE(status["fault_flags"].toInt(), 0);
        QCOMPARE(status["faults"].toObject().size(), 6);
        QCOMPARE(status["tick_rate_per_s"].toInt(), 50000);
    }

    // Each action once, judged by the status the same call prints after it.
    void actionsShowInTheStatusOfTheSameCall_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("name") << QStringList{"--name", "Axis 7"} << QStringList{} << "name"
                              << QVariant("Axis 7");
        QTest::newRow("position and wait")
            << QStringList{"--position", "1200", "--wait"} << QStringList{"ZORVEK88_SIM_ENABLE=1"}
            << "position_steps" << QVariant(1200);
        QTest::newRow("home, then a move from there")
            << QStringList{"--home", "--position", "-800", "--wait"}
            << QStringList{"ZORVEK88_SIM_ENABLE=1"} << "position_steps" << QVariant(-800);
        QTest::newRow("speed") << QStringList{"--speed", "-2000"}
                               << QStringList{"ZORVEK88_SIM_ENABLE=1"} << "mode_text"
                               << QVariant("Step/Dir");
        QTest::newRow("sleep") << QStringList{"--sleep"} << QStringList{"ZORVEK88_SIM_ENABLE=1"}
                               << "driver_status_text" << QVariant("Driver Disabled (Sleep)");
        QTest::newRow("update from an old firmware")
            << QStringList{"--update-firmware", "--yes"} << QStringList{"ZORVEK88_SIM_FIRMWARE=old"}
            << "firmware_version" << QVariant("0x0121");
        QTest::newRow("update from the boot loader")
            << QStringList{"--update-firmware", "--yes"}
            << QStringList{"ZORVEK88_SIM_FIRMWARE=corrupted"} << "bootloader_mode"
            << QVariant(false);
        QTest::newRow("no update without yes")
            << QStringList{"--update-firmware"} << QStringList{"ZORVEK88_SIM_FIRMWARE=old"}
            << "firmware_version" << QVariant("0x0120");
    }

    void actionsShowInTheStatusOfTheSameCall()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        const Run run = RunTool(arguments + QStringList{"--status", "--json"}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        const QJsonObject status = StatusOf(run);
        QVERIFY2(!status.isEmpty(), qPrintable(run.out));
        QCOMPARE(status[key].toVariant(), expected);
    }

    void settingsWrittenThenReadGiveTheSameFile()
    {
        const QString original = Path("module.zvs");
        const QString edited = Path("edited.zvs");
        const QString readBack = Path("readback.zvs");
        QCOMPARE(RunTool({"--get-settings", original}).exitCode, 0);
        {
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
            settings.setValue("TrajectorySettings/PosLimitUpper", 5000);
        }
        QFile::copy(original, edited);
        QFile::remove(original);
        const Run run = RunTool({"--get-settings", readBack, "--settings", edited});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errLines.join('\n')));
        QCOMPARE(QString(ReadFile(readBack)), QString(ReadFile(edited)));
    }

    void recordHoldsEveryReportOfTheTime()
    {
        const QString file = Path("record.csv");
        const Run run = RunTool({"--record", file, "--seconds", "2"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(" reports written to " + file), qPrintable(run.out));
        const QStringList lines = QString(ReadFile(file)).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.value(0).startsWith("time_s,supply_voltage_v,temperature_c,"));
        const int rows = lines.size() - 1;
        QVERIFY2(rows >= 170 && rows <= 210, qPrintable(QString::number(rows)));
        QVERIFY(run.out.startsWith(QString::number(rows) + " reports written"));
        // Reports taken in by one receive tick share its time.
        double last = 0.0;
        for (int i = 1; i < lines.size(); ++i) {
            const double time = lines[i].section(',', 0, 0).toDouble();
            QVERIFY2(time >= last, qPrintable(lines[i]));
            last = time;
        }
        QVERIFY(lines[1].section(',', 0, 0).toDouble() < 0.2);
        QVERIFY(last > 1.8 && last < 2.2);
    }

    void failuresGiveTheirStatusAndOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no module")
            << QStringList{"--status"} << QStringList{"ZORVEK88_SIM_MODULES=0"} << 2
            << "no Zorvek88 module found";
        QTest::newRow("two modules without a serial")
            << QStringList{"--status"} << QStringList{"ZORVEK88_SIM_MODULES=2"} << 1
            << "2 modules found (";
        QTest::newRow("unknown serial") << QStringList{"-d", "0x01", "--status"} << QStringList{}
                                        << 2 << "module 0x01 not found";
        QTest::newRow("held by another program")
            << QStringList{"--status"} << QStringList{"ZORVEK88_SIM_IN_USE=1"} << 2
            << "is in use by another program";
        QTest::newRow("unplugged while recording")
            << QStringList{"--record", "lost.csv", "--seconds", "3"}
            << QStringList{"ZORVEK88_SIM_UNPLUG_AFTER_MS=400"} << 2 << "was lost during --record";
        QTest::newRow("unknown option")
            << QStringList{"--frobnicate"} << QStringList{} << 1 << "unknown option '--frobnicate'";
        QTest::newRow("value out of range")
            << QStringList{"--pwm", "120,0"} << QStringList{} << 1 << "--pwm duty A must be";
        QTest::newRow("pwm outside DC-motor mode")
            << QStringList{"--pwm", "20,20"} << QStringList{} << 3 << "not in DC-motor mode";
    }

    void failuresGiveTheirStatusAndOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run run = RunTool(arguments, environment);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(!run.out.contains("written to"), qPrintable(run.out));
        // The error is the last line; a recording that stopped says so first.
        QVERIFY(!run.errLines.isEmpty());
        QVERIFY2(run.errLines.last().startsWith("zorvek88-cmd: ") &&
                     run.errLines.last().contains(message),
                 qPrintable(run.errLines.join('\n')));
        QCOMPARE(run.errLines.filter("zorvek88-cmd: ").size(), 1);
    }

    void badSettingsFileIsRefusedBeforeTheModuleIsTouched()
    {
        const QString file = Path("bad.zvs");
        WriteFile(file, "[DriverSettings]\nStepMode=15\nDecayMode=2\nTemperatureLimit=500\n");
        const Run check = RunTool({"--check-settings", file}, {"ZORVEK88_SIM_MODULES=0"});
        QCOMPARE(check.exitCode, 1);
        QVERIFY2(check.out.contains("StepMode=15") && check.out.contains("TemperatureLimit=500"),
                 qPrintable(check.out));
        QVERIFY(!check.out.contains("DecayMode"));

        const Run write = RunTool({"--settings", file, "--status", "--json"});
        QCOMPARE(write.exitCode, 1);
        QVERIFY(write.out.isEmpty());
        QVERIFY(write.errLines.join('\n').contains("StepMode=15"));
    }
};

ZORVEK_REGISTER_TEST(CmdToolTest)
#include "tst_cmdtool.moc"
