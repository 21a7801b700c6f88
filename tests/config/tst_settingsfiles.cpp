// Settings files: what the two buttons write, read and log, the entries
// they leave in the configuration list, and files that are odd.

#include "config/drivercodec.h"
#include "config/settingsfile.h"
#include "configtestsupport.h"
#include "recordedits.h"
#include "settingsfiledialogs.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QDir>
#include <QMap>
#include <QTest>
#include <QTextStream>

namespace {
// Answers the next file dialog with a fixed path and remembers what it was
// asked.
struct DialogAnswer
{
    QString path;
    QString caption;
    QString directory;
    QString filter;
    int asked = 0;

    // The returned hook captures this. The DialogAnswer must therefore stay at the same address as
    // long as the hook is installed. The test's members do, and init only assigns new contents to
    // them.
    SettingsFileDialogs::AskFileName Ask()
    {
        return [this](QWidget*, const QString& c, const QString& d, const QString& f) {
            caption = c;
            directory = d;
            filter = f;
            ++asked;
            // An empty path stands for a cancelled dialog, which dialogsAskWithTheirCaptions
            // relies on.
            return path;
        };
    }
};

// The file is closed when QFile goes out of scope, so the text is on disk before the caller's next
// step.
void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// A reader that knows nothing of Qt's settings: "[group]" lines and
// "key=value" lines, the values as written.
QMap<QString, QString> PlainIni(const QString& path)
{
    QMap<QString, QString> values;
    QFile file(path);
    // A file that cannot be opened gives an empty map.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QString group;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        // Lines starting with ';' or '#' are comments, so padding or notes in a file are never
        // read as keys.
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        // A line with no '=' or starting with '=' is dropped. A key before any section gets an
        // empty group, for example "a=1" becomes "/a".
        const int equals = line.indexOf('=');
        if (equals > 0)
            values.insert(group + "/" + line.left(equals).trimmed(),
                          line.mid(equals + 1).trimmed());
    }
    return values;
}

// The same file as "group/key=value" lines, sorted by key.
QStringList KeyLines(const QString& path)
{
    // QMap order sorts the lines by "group/key", so two files written in different orders still
    // compare equal, and a difference names its key.
    QStringList lines;
    const QMap<QString, QString> values = PlainIni(path);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        lines.append(it.key() + "=" + it.value());
    return lines;
}

// An unreadable file gives an empty array, which fails any comparison with a real file.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings of the committed files in fixtures/, both written by the Qt 5
// build: most fields away from their defaults, and a name with characters
// outside ASCII and with INI's separators. qt5-escaped.zvs is the form the
// Qt 5 build wrote before it read and wrote settings files as UTF-8 (the name
// as \x escapes); qt5-utf8.zvs is the form both builds write now.
struct FixtureSettings
{
    DriverSettingsRecord s;
    TrajectoryData t;

    // The driver values match what EditPanel sets, apart from the name.
    FixtureSettings()
    {
        s.StepMode = 6;
        s.FullScaleCurrent = 3.7;
        s.IdleCurrent = 1.3;
        s.TemperatureLimit = 66;
        s.ReducedCurrent = 0.9;
        s.PredriverSpeed = 3;
        s.DecayMode = 2;
        s.BlankingTime = 1.52;
        s.AdaptiveBlanking = 1;
        s.MixedDecayTime = 7.5;
        s.FixedOffTime = 44.5;
        s.DriverName = QString::fromUtf8("Förderband µ-Ω, left; rear");
        s.PWMMode = false; // true asks the operator about the DC motor
        s.I2CAddress = 0x5C;
        s.ModbusConfig = 4;
        s.BINxButtonsMode = true;
        s.AutoRunMode = true;
        t.MaxSpeed = 54321;
        t.MaxAccel = 3500;
        t.MaxDecel = 1800;
        t.EnableEndSwitch = false;
        t.NCTypeSwitch = true;
        t.PosLimitLower = -2000;
        t.PosLimitUpper = 88000;
        t.SmallStep = 123;
        t.LargeStep = 4567;
        t.BIN1Steps = -4000;
        t.BIN2Steps = 2500;
        t.AutoRunInvertDirection = true;
        t.RequestedSpeed = -2500;
    }
};

// Every field a settings file carries, reals to the last bit.
QStringList FileFields(const DriverSettingsRecord& s, const TrajectoryData& t)
{
    const auto real = [](double value) { return QString::number(value, 'g', 17); };
    return {QString::number(s.StepMode),
            real(s.FullScaleCurrent),
            real(s.IdleCurrent),
            QString::number(s.TemperatureLimit),
            real(s.ReducedCurrent),
            QString::number(s.PredriverSpeed),
            QString::number(s.DecayMode),
            real(s.BlankingTime),
            QString::number(s.AdaptiveBlanking),
            real(s.MixedDecayTime),
            real(s.FixedOffTime),
            s.DriverName,
            QString::number(s.PWMMode),
            QString::number(s.I2CAddress),
            QString::number(s.ModbusConfig),
            QString::number(s.BINxButtonsMode),
            QString::number(s.AutoRunMode),
            QString::number(t.MaxSpeed),
            QString::number(t.MaxAccel),
            QString::number(t.MaxDecel),
            QString::number(t.EnableEndSwitch),
            QString::number(t.NCTypeSwitch),
            QString::number(t.PosLimitLower),
            QString::number(t.PosLimitUpper),
            QString::number(t.SmallStep),
            QString::number(t.LargeStep),
            QString::number(t.BIN1Steps),
            QString::number(t.BIN2Steps),
            QString::number(t.AutoRunInvertDirection),
            QString::number(t.RequestedSpeed)};
}
} // namespace

namespace {
// Loads a file into the device object's records, its lines into the log.
bool LoadIntoDevice(const QString& path)
{
    DriverSettingsRecord settings = TestedDevice().DriverSettings();
    TrajectoryData trajectory = TestedDevice().Trajectory();
    const bool loaded = LoadSettings(path, settings, trajectory, SettingsLimits(),
                                     [](const QString& line) { TestedDevice().Log(line); });
    TestedDevice().SetDriverSettings(settings);
    TestedDevice().SetTrajectory(trajectory);
    return loaded;
}
} // namespace

class SettingsFilesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    Ui::MainWindow* ui = nullptr;
    // Each answer's hook is installed once in initTestCase. init resets the contents in place, so
    // the hooks stay valid.
    DialogAnswer saveAnswer;
    DialogAnswer openAnswer;

    QString PathOf(const QString& name) const { return QDir("files").absoluteFilePath(name); }

    // An empty name gives an empty path, which the window takes as a cancelled dialog.
    void Save(const QString& name)
    {
        saveAnswer.path = name.isEmpty() ? QString() : PathOf(name);
        ui->pbSaveSettings->click();
    }

    void Load(const QString& name)
    {
        openAnswer.path = name.isEmpty() ? QString() : PathOf(name);
        ui->pbLoadSettings->click();
    }

    // Fourteen numbers and then the name. The name goes last because it may contain spaces, and
    // section(' ', 0, 12) takes the first 13 numbers, the fields an entry's text holds after its
    // name.
    QString PanelText() const
    {
        return QString::asprintf(
                   "%d %.1f %.1f %d %.1f %d %d %.2f %d %.1f %.1f %d %d %d",
                   ui->cbStepMode->currentIndex(), ui->dsbFSCurrent->value(),
                   ui->dsbIdleCurrent->value(), ui->sbTempLimit->value(),
                   ui->dsbReducedCurrent->value(), ui->cbPredriverSpeed->currentIndex(),
                   ui->cbDecayMode->currentIndex(), ui->dsbBlankingTime->value(),
                   ui->cbAdaptiveBlanking->currentIndex(), ui->dsbMixedDecayTime->value(),
                   ui->dsbFixedOffTime->value(), int(ui->cbDCMotorMode->isChecked()),
                   ui->sbI2CAddress->value(), ui->cbModbusConfig->currentIndex()) +
               " " + ui->leDriverName->text();
    }

    // Panel values far from the default configuration.
    void EditPanel()
    {
        ui->cbStepMode->setCurrentIndex(6);
        ui->dsbFSCurrent->setValue(3.7);
        ui->dsbIdleCurrent->setValue(1.3);
        ui->sbTempLimit->setValue(66);
        ui->dsbReducedCurrent->setValue(0.9);
        ui->cbPredriverSpeed->setCurrentIndex(3);
        ui->cbDecayMode->setCurrentIndex(2);
        ui->dsbBlankingTime->setValue(1.52);
        ui->cbAdaptiveBlanking->setCurrentIndex(1);
        ui->dsbFixedOffTime->setValue(44.5);
        ui->dsbMixedDecayTime->setValue(7.5);
        ui->sbI2CAddress->setValue(0x5C);
        ui->cbModbusConfig->setCurrentIndex(4);
        ui->leDriverName->setText("Feeder, left; rear");
    }

private slots:
    void initTestCase()
    {
        SettingsFileDialogs::askSaveFileName = saveAnswer.Ask();
        SettingsFileDialogs::askOpenFileName = openAnswer.Ask();
    }

    // The dialog answers are reset before the window is built, so no test sees the paths or counts
    // of the one before.
    void init()
    {
        QDir("files").removeRecursively();
        QDir().mkpath("files");
        saveAnswer = DialogAnswer();
        openAnswer = DialogAnswer();
        fixture = std::make_unique<WindowFixture>();
        ui = fixture->ui();
    }

    void cleanup() { fixture.reset(); }

    void dialogsAskWithTheirCaptions()
    {
        // Both empty answers cancel, so this test records the dialog arguments without writing or
        // reading a file.
        Save("");
        Load("");
        QCOMPARE(saveAnswer.caption, QString("Save settings to file..."));
        QCOMPARE(openAnswer.caption, QString("Load settings from file..."));
        QCOMPARE(saveAnswer.filter, QString("Zorvek Setting Files (*.zvs)"));
        QCOMPARE(openAnswer.filter, QString("Zorvek Setting Files (*.zvs)"));
        QCOMPARE(saveAnswer.directory, QString());
        const QStringList lines = WindowFixture::LogLines();
        QCOMPARE(lines.mid(lines.size() - 2),
                 QStringList({"Saving settings to file canceled.",
                              "Loading settings from file canceled."}));
        // Cancelling adds no entry, so only the two built-in entries are listed.
        QCOMPARE(fixture->ConfigurationNames().size(), 2);
    }

    void saveReplacesCustomSettings()
    {
        EditPanel();
        // Editing the panel made a "Custom settings" entry. After the save, motor1.zvs takes its
        // place, so the list has three entries, not four.
        QVERIFY(fixture->ConfigurationNames().contains("Custom settings"));
        const QString saved = PanelText();
        Save("motor1.zvs");

        QVERIFY(
            WindowFixture::LogLines().contains("Settings saved to file: " + PathOf("motor1.zvs")));
        QVERIFY(QFile::exists(PathOf("motor1.zvs")));
        QCOMPARE(fixture->ConfigurationNames(),
                 QStringList({"Default configuration", "Low temp configuration", "motor1.zvs"}));
        QCOMPARE(ui->cbConfigurations->currentText(), QString("motor1.zvs"));
        QCOMPARE(fixture->Configurations().Count(), 3);

        // Elsewhere and back: the entry gives the saved values, as its
        // settings list rounds them (the name is not part of an entry).
        ui->cbConfigurations->setCurrentIndex(1);
        QVERIFY(PanelText() != saved);
        ui->cbConfigurations->setCurrentIndex(2);
        QCOMPARE(PanelText().section(' ', 0, 12), saved.section(' ', 0, 12));
    }

    // "Custom settings" in the middle of the list: the entries after it move
    // up together with their trajectory blocks.
    void removedCustomSettingsTakesNoBlockAlong()
    {
        ui->sbTempLimit->setValue(52); // "Custom settings" at 2
        RecordEdits::Trajectory([&](TrajectoryData& t) { t.MaxSpeed = 4321; });
        ui->btnWriteDrvValues->click(); // "Driver values" at 3, with 4321
        RecordEdits::Trajectory([&](TrajectoryData& t) { t.MaxSpeed = 9876; });
        Save("after.zvs");
        QCOMPARE(fixture->ConfigurationNames(),
                 QStringList({"Default configuration", "Low temp configuration", "Driver values",
                              "after.zvs"}));
        // Entries 2 and 3 hold the same driver values, 52 °C included. Only their trajectory
        // blocks differ, as the MaxSpeed checks below show.
        QVERIFY(fixture->Configurations().Texts().at(2).startsWith("Driver values;3;2.2;1.0;52;"));
        QVERIFY(fixture->Configurations().Texts().at(3).startsWith("after.zvs;3;2.2;1.0;52;"));

        // Choosing an entry restores its own trajectory block, both in the device record and in
        // the panel's speed box.
        ui->cbConfigurations->setCurrentIndex(2);
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 4321);
        QCOMPARE(ui->sbVmax->value(), 4321);
        ui->cbConfigurations->setCurrentIndex(3);
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 9876);
    }

    void savingTheSameNameAgainUpdatesTheEntry()
    {
        Save("motor1.zvs");
        ui->sbTempLimit->setValue(33);
        // Saving under the same name updates that entry instead of adding a second one.
        Save("motor1.zvs");
        QCOMPARE(fixture->ConfigurationNames(),
                 QStringList({"Default configuration", "Low temp configuration", "motor1.zvs"}));
        QVERIFY(fixture->Configurations().Texts().at(2).startsWith("motor1.zvs;3;2.2;1.0;33;"));
    }

    void fileNamedLikeABuiltInEntryReplacesIt()
    {
        ui->sbTempLimit->setValue(51);
        // The entry is matched by name alone. The built-in "Default configuration" takes the new
        // values and stays at index 0.
        Save("Default configuration");
        QCOMPARE(fixture->ConfigurationNames(),
                 QStringList({"Default configuration", "Low temp configuration"}));
        QCOMPARE(ui->cbConfigurations->currentIndex(), 0);
        QVERIFY(fixture->Configurations().Texts().at(0).startsWith(
            "Default configuration;3;2.2;1.0;51;"));
    }

    void saveThenLoadGivesTheSamePanel()
    {
        EditPanel();
        RecordEdits::Trajectory([](TrajectoryData& t) {
            t.MaxSpeed = 54321;
            t.PosLimitUpper = 88000;
            t.SmallStep = 123;
            t.BIN1Steps = -4000;
            t.AutoRunInvertDirection = true;
            t.RequestedSpeed = -2500;
        });
        const QString saved = PanelText();
        Save("whole.zvs");

        // The panel, the name, the Modbus setting and the trajectory are all moved away, so that
        // only the load can bring them back.
        ui->cbConfigurations->setCurrentIndex(1);
        ui->leDriverName->setText("other");
        ui->cbModbusConfig->setCurrentIndex(1);
        TestedDevice().SetTrajectory(TrajectoryData());
        Load("whole.zvs");
        QCOMPARE(PanelText(), saved);
        QCOMPARE(TestedDevice().DriverSettings().BlankingTime, 1.52);
        // The file holds no codes, yet the record's TBLANK matches the loaded blanking time after
        // the load.
        QCOMPARE(TestedDevice().DriverSettings().TBLANK, 75);
        QCOMPARE(TestedDevice().DriverSettings().ModbusConfig, 4);
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 54321);
        QCOMPARE(TestedDevice().Trajectory().PosLimitUpper, 88000);
        QCOMPARE(TestedDevice().Trajectory().SmallStep, 123);
        QCOMPARE(TestedDevice().Trajectory().BIN1Steps, -4000);
        QVERIFY(TestedDevice().Trajectory().AutoRunInvertDirection);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, -2500);
        QVERIFY(WindowFixture::LogLines().contains("Settings loaded from file: " +
                                                   PathOf("whole.zvs")));
        QCOMPARE(ui->cbConfigurations->currentText(), QString("whole.zvs"));
        // Loading the file just saved reuses its entry rather than adding one.
        QCOMPARE(fixture->ConfigurationNames().count("whole.zvs"), 1);
    }

    void fileIsPlainIni()
    {
        ui->dsbBlankingTime->setValue(1.52);
        ui->leDriverName->setText("Axis");
        RecordEdits::Trajectory([&](TrajectoryData& t) { t.MaxAccel = 3500; });
        Save("plain.zvs");
        const QMap<QString, QString> values = PlainIni(PathOf("plain.zvs"));
        // 30 keys, which are all 17 driver keys and all 13 trajectory keys, written even where
        // they hold defaults.
        QCOMPARE(values.size(), 30);
        QCOMPARE(values.value("DriverSettings/StepMode"), QString("3"));
        QCOMPARE(values.value("DriverSettings/FullScaleCurrent"), QString("2.2"));
        QCOMPARE(values.value("DriverSettings/BlankingTime"), QString("1.52"));
        QCOMPARE(values.value("DriverSettings/DriverName"), QString("Axis"));
        QCOMPARE(values.value("DriverSettings/PWMMode"), QString("false"));
        QCOMPARE(values.value("DriverSettings/ModbusConfig"), QString("0"));
        QCOMPARE(values.value("TrajectorySettings/MaxAccel"), QString("3500"));
        QVERIFY(values.contains("TrajectorySettings/RequestedSpeed"));
        QVERIFY(values.contains("TrajectorySettings/AutoRunInvertDirection"));
    }

    // Files move between the Qt 5 and the Qt 6 build: a file the Qt 5 build
    // wrote loads the same record in either.
    void qt5FileLoadsTheSameSettings_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("UTF-8") << "qt5-utf8.zvs";
        QTest::newRow("name escaped") << "qt5-escaped.zvs";
    }

    void qt5FileLoadsTheSameSettings()
    {
        QFETCH(QString, fixture);
        // QFINDTESTDATA gives an empty string when the file is not found. That is checked before
        // the copy, so a missing fixture fails clearly.
        const QString source = QFINDTESTDATA("fixtures/" + fixture);
        QVERIFY(!source.isEmpty());
        // The fixture is copied into files so Load finds it by the same PathOf rule as every other
        // file.
        QVERIFY(QFile::copy(source, PathOf(fixture)));
        Load(fixture);
        const FixtureSettings expected;
        QCOMPARE(FileFields(TestedDevice().DriverSettings(), TestedDevice().Trajectory()),
                 FileFields(expected.s, expected.t));
        QCOMPARE(ui->leDriverName->text(), expected.s.DriverName);
        QCOMPARE(ui->cbConfigurations->currentText(), fixture);
    }

    // ... and what either build writes is that file, byte for byte.
    void writtenFileIsTheQt5File()
    {
        const FixtureSettings settings;
        TestedDevice().SetDriverSettings(settings.s);
        TestedDevice().SetTrajectory(settings.t);
        QVERIFY(SaveSettings(PathOf("written.zvs"), TestedDevice().DriverSettings(),
                             TestedDevice().Trajectory()));
        const QString fixture = QFINDTESTDATA("fixtures/qt5-utf8.zvs");
        QVERIFY(!fixture.isEmpty());
        // Keys are compared before bytes, so a difference in values names its key before the
        // byte-exact comparison reports it.
        QCOMPARE(KeyLines(PathOf("written.zvs")), KeyLines(fixture));
        QCOMPARE(Bytes(PathOf("written.zvs")), Bytes(fixture));
    }

    void fileWithOnlyDriverSettingsGetsTrajectoryDefaults()
    {
        // Trajectory values away from their defaults, so the defaults below can only have come
        // from the load.
        RecordEdits::Trajectory([&](TrajectoryData& t) {
            t.MaxSpeed = 1;
            t.EnableEndSwitch = false;
        });
        WriteText(PathOf("driveronly.zvs"), "[DriverSettings]\nStepMode=4\nFullScaleCurrent=1.5\n"
                                            "TemperatureLimit=80\nPredriverSpeed=2\nDecayMode=1\n"
                                            "BlankingTime=0.5\nMixedDecayTime=1\n"
                                            "FixedOffTime=10\nI2CAddress=20\n");
        LoadIntoDevice(PathOf("driveronly.zvs"));
        const TrajectoryData& t = TestedDevice().Trajectory();
        QCOMPARE(
            QVector<int>({t.MaxSpeed, t.MaxAccel, t.MaxDecel, t.PosLimitLower, t.PosLimitUpper,
                          t.SmallStep, t.LargeStep, t.BIN1Steps, t.BIN2Steps, t.RequestedSpeed}),
            QVector<int>({10000, 2000, 2000, 0, 100000, 1000, 5000, -1000, 1000, 10000}));
        QVERIFY(t.EnableEndSwitch);
        QVERIFY(t.NCTypeSwitch);
        QVERIFY(!t.AutoRunInvertDirection);
        QCOMPARE(TestedDevice().DriverSettings().StepMode, 4);
        QCOMPARE(TestedDevice().DriverSettings().I2CAddress, 20);
    }

    // The lists' "not set" (-1) leaves their fields as they were, silently;
    // times of 0 us and address 0 load as their boxes show them, at the
    // bottom of their ranges.
    void missingFileLoadsEveryUsableDefault()
    {
        RecordEdits::DriverSettings([&](DriverSettingsRecord& s) {
            s.DriverName = "kept?";
            s.ModbusConfig = 3;
            s.TBLANK = 9;
            s.I2CAddress = 74;
        });
        // The record before the load, as the 13-field settings list shows it, with the address 74
        // set above.
        QCOMPARE(DriverCodec::SettingsList(TestedDevice().DriverSettings()),
                 QString("3;2.2;1.0;85;0.5;1;5;1.00;0;0.5;15.0;0;74"));
        const int logBefore = WindowFixture::LogLines().size();
        LoadIntoDevice(PathOf("nothing-here.zvs"));
        const DriverSettingsRecord& s = TestedDevice().DriverSettings();
        // After loading a missing file, each field with a usable default takes it. The lists
        // (StepMode 3, PredriverSpeed 1, DecayMode 5) keep their values.
        QCOMPARE(DriverCodec::SettingsList(s), QString("3;0.0;0.0;0;0.0;1;5;0.02;0;0.5;0.5;0;1"));
        // A missing file writes nothing to the log.
        QCOMPARE(WindowFixture::LogLines().size(), logBefore);
        QCOMPARE(s.DriverName, QString());
        QVERIFY(!s.BINxButtonsMode);
        QVERIFY(!s.AutoRunMode);
        QCOMPARE(s.ModbusConfig, 3); // a file without the key keeps it
        QCOMPARE(s.TBLANK, 9);       // codes are not in files
        QCOMPARE(TestedDevice().Trajectory().PosLimitUpper, 100000);
        // Loading never creates the file.
        QVERIFY(!QFile::exists(PathOf("nothing-here.zvs")));
    }

    // A value that does not read as its key's type is refused like one out
    // of range, in the same words: the field keeps its value and the log
    // says so, the kept value as the panel shows it.
    void valuesThatDoNotReadAreRefused()
    {
        RecordEdits::Trajectory([&](TrajectoryData& t) {
            t.NCTypeSwitch = true;
            t.MaxSpeed = 4321;
        });
        // BIN2Steps=-77 is valid and loads. AutoRunMode=1 and BINxButtonsMode=TRUE load as true
        // with no log line, so booleans accept these spellings as well as "true".
        WriteText(PathOf("garbage.zvs"),
                  "[DriverSettings]\nStepMode=three\nFullScaleCurrent=1,5\nIdleCurrent=nan\n"
                  "TemperatureLimit=\nDecayMode=4.5\nPWMMode=maybe\nAutoRunMode=1\n"
                  "BINxButtonsMode=TRUE\nBlankingTime=long\nFixedOffTime=1e999\n"
                  "I2CAddress=0x10\n[TrajectorySettings]\nMaxSpeed=fast\n"
                  "NCTypeSwitch=yes\nBIN2Steps=-77\n[Extra]\nMotor=NEMA17\n");
        const int logBefore = WindowFixture::LogLines().size();
        LoadIntoDevice(PathOf("garbage.zvs"));
        const DriverSettingsRecord& s = TestedDevice().DriverSettings();
        QCOMPARE(s.StepMode, 3);
        QCOMPARE(s.FullScaleCurrent, 2.2);
        QCOMPARE(s.IdleCurrent, 1.0);
        QCOMPARE(s.TemperatureLimit, 85);
        QCOMPARE(s.DecayMode, 5);
        QCOMPARE(s.PredriverSpeed, 1); // missing, not garbage: kept silently
        QVERIFY(!s.PWMMode);
        QVERIFY(s.AutoRunMode);
        QVERIFY(s.BINxButtonsMode);
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 4321);
        QVERIFY(TestedDevice().Trajectory().NCTypeSwitch);
        QCOMPARE(TestedDevice().Trajectory().BIN2Steps, -77);
        const QString prefix = "Settings file garbage.zvs: ";
        // Refusals follow the order of the fields in a settings file, not the order of the file's
        // lines: PWMMode comes after FixedOffTime although the file has it earlier. The unknown
        // key from [Extra] comes last. "0x10" is refused, since the address must be written in
        // decimal.
        QCOMPARE(WindowFixture::LogLines().mid(logBefore),
                 QStringList({prefix + "StepMode=three is out of range; 3 kept.",
                              prefix + "FullScaleCurrent=1,5 is out of range; 2.2 kept.",
                              prefix + "IdleCurrent=nan is out of range; 1.0 kept.",
                              prefix + "TemperatureLimit= is out of range; 85 kept.",
                              prefix + "DecayMode=4.5 is out of range; 5 kept.",
                              prefix + "BlankingTime=long is out of range; 1.00 kept.",
                              prefix + "FixedOffTime=1e999 is out of range; 15.0 kept.",
                              prefix + "PWMMode=maybe is out of range; false kept.",
                              prefix + "I2CAddress=0x10 is out of range; 0x1 kept.",
                              prefix + "MaxSpeed=fast is out of range; 4321 kept.",
                              prefix + "NCTypeSwitch=yes is out of range; true kept.",
                              prefix + "Motor=NEMA17 is not a key of settings files; ignored."}));
    }

    // A refused key keeps the record's value, not what a box shows: "Read
    // values from driver" without a module leaves the full-scale box at 0.0
    // while the record keeps 2.2. A file refused for its size changes
    // nothing, neither the record nor the panel.
    void refusedKeyKeepsTheRecordsValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("loads");
        QTest::newRow("out of range")
            << "[DriverSettings]\nFullScaleCurrent=50\nTemperatureLimit=70\n"
            << "Settings file record.zvs: FullScaleCurrent=50 is out of range; 2.2 kept." << true;
        // A comment line of 1 MiB x's pushes the file past the limit even though its two keys are
        // valid.
        QTest::newRow("larger than 1 MiB")
            << "[DriverSettings]\nFullScaleCurrent=3.0\nTemperatureLimit=70\n;" +
                   QString(1024 * 1024, 'x') + "\n"
            << "Settings file record.zvs is larger than 1 MiB; nothing loaded." << false;
    }

    void refusedKeyKeepsTheRecordsValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(bool, loads);
        // Reading with no module connected puts 0.0 in the full-scale box but leaves the record at
        // 2.2, so the box and the record disagree before the load.
        ui->btnReadDrvValues->click();
        QCOMPARE(ui->dsbFSCurrent->value(), 0.0);
        QCOMPARE(TestedDevice().DriverSettings().FullScaleCurrent, 2.2);
        // Kept so a refused file can be shown to have left the whole driver list and the
        // trajectory untouched.
        const QString listBefore = TestedDevice().DrvSettings2List();
        const TrajectoryData blockBefore = TestedDevice().Trajectory();
        WriteText(PathOf("record.zvs"), text);
        const int first = WindowFixture::LogLines().size();

        Load("record.zvs");

        // The refusal line comes first, then the "loaded" line for a file that still loads.
        QStringList lines{refusal};
        if (loads)
            lines.append("Settings loaded from file: " + PathOf("record.zvs"));
        QCOMPARE(WindowFixture::LogLines().mid(first), lines);
        QCOMPARE(TestedDevice().DriverSettings().FullScaleCurrent, 2.2);
        if (loads) {
            // After a load the panel is refreshed from the record, so the box shows the kept 2.2
            // rather than its earlier 0.0.
            QCOMPARE(ui->dsbFSCurrent->value(), 2.2);
            QCOMPARE(TestedDevice().DriverSettings().TemperatureLimit, 70);
            return;
        }
        // A file refused for its size refreshes nothing, so the box keeps its 0.0.
        QCOMPARE(ui->dsbFSCurrent->value(), 0.0);
        QCOMPARE(TestedDevice().DrvSettings2List(), listBefore);
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, blockBefore.MaxSpeed);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, blockBefore.RequestedSpeed);
        QVERIFY(!fixture->ConfigurationNames().contains("record.zvs"));
    }

    void semicolonInTheFileNameBecomesAComma()
    {
        ui->sbTempLimit->setValue(48);
        Save("left;right.zvs");
        QVERIFY(QFile::exists(PathOf("left;right.zvs")));
        // The entry name swaps ';' for ',' so that it cannot split the ';'-separated entry text.
        // The file itself keeps the ';'.
        QCOMPARE(ui->cbConfigurations->currentText(), QString("left,right.zvs"));
        QVERIFY(
            fixture->Configurations().Texts().last().startsWith("left,right.zvs;3;2.2;1.0;48;"));
        // The name plus 13 values. A ';' left in the name would split the text into 15 fields.
        QCOMPARE(fixture->Configurations().Texts().last().split(';').size(), 14);

        ui->cbConfigurations->setCurrentIndex(1);
        ui->cbConfigurations->setCurrentIndex(2);
        QCOMPARE(ui->sbTempLimit->value(), 48);
        QCOMPARE(ui->cbStepMode->currentIndex(), 3);

        // Loading the ';' file finds the entry under its ',' name and adds no second one.
        Load("left;right.zvs");
        QCOMPARE(fixture->ConfigurationNames().count("left,right.zvs"), 1);
    }

    void failedWriteIsNotLoggedAsSaved()
    {
        ui->sbTempLimit->setValue(61);
        // A plain file named plainfile, so that "plainfile/motor2.zvs" cannot be created.
        WriteText(PathOf("plainfile"), "not a folder");
        Save("plainfile/motor2.zvs");
        const QStringList lines = WindowFixture::LogLines();
        QVERIFY(lines.contains("Settings could not be saved to file: " +
                               PathOf("plainfile/motor2.zvs")));
        QVERIFY(!lines.filter("Settings saved to file: ").size());
        // A failed save leaves "Custom settings" in the list and selected, with no entry for the
        // file.
        QCOMPARE(
            fixture->ConfigurationNames(),
            QStringList({"Default configuration", "Low temp configuration", "Custom settings"}));
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Custom settings"));
    }

    // Out-of-range values are refused key by key: the module is sent the
    // values the panel had, and what the read-out lists is what it is sent.
    void outOfRangeFileValuesAreRefused()
    {
        // The module is connected first, so the write at the end has somewhere to go.
        VirtualModule& module = WindowFixture::PlugAndConnect();
        WindowFixture::TakeReplies();
        WriteText(PathOf("wild.zvs"),
                  "[DriverSettings]\nStepMode=42\nFullScaleCurrent=50\nIdleCurrent=1.0\n"
                  "TemperatureLimit=300\nReducedCurrent=0.5\nPredriverSpeed=1\nDecayMode=9\n"
                  "BlankingTime=1.0\nAdaptiveBlanking=5\nMixedDecayTime=0.5\n"
                  "FixedOffTime=15\nI2CAddress=74\nModbusConfig=12\n");
        Load("wild.zvs");
        // Every refused key keeps its value from the record: StepMode 3, DecayMode 5, 2.2 A, 85
        // °C, and the first entries of the blanking and Modbus lists.
        QCOMPARE(ui->cbStepMode->currentIndex(), 3);
        QCOMPARE(ui->cbDecayMode->currentIndex(), 5);
        QCOMPARE(ui->dsbFSCurrent->value(), 2.2);
        QCOMPARE(ui->sbTempLimit->value(), 85);
        QCOMPARE(ui->cbAdaptiveBlanking->currentIndex(), 0);
        QCOMPARE(ui->cbModbusConfig->currentIndex(), 0);

        const QStringList registers =
            ui->pteRegistersValues->toPlainText().split('\n').at(5).split(';');
        QCOMPARE(registers.at(0), QString("0x619")); // CTRL: 1/8 step, gain 20, dead time 1
        QCOMPARE(registers.at(4), QString("0x500")); // DECAY: auto mixed decay
        // Entry 8 of the read-out is the temperature limit, the kept 85.
        QCOMPARE(registers.at(8), QString("85"));

        module.ClearReceived();
        ui->btnWriteDrvValues->click();
        // Exactly one driver write follows the click.
        QCOMPARE(WindowFixture::Received(module, Command::writeDriverValues), 1);
        const VirtualModule::DriverValues& sent = module.WorkingDriverValues();
        // The first seven registers the module received, printed as three-digit hex like the
        // read-out (for example "0x619"), must match the read-out entry by entry.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(QString::asprintf("0x%03X", sent.registers[i]), registers.at(i));
        QCOMPARE(int(sent.temperatureLimit), 85);
        QCOMPARE(int(sent.address), 74);
        QCOMPARE(int(sent.modbusConfig), 0);
    }
};

ZORVEK_REGISTER_TEST(SettingsFilesTest)
#include "tst_settingsfiles.moc"
