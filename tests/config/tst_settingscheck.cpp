// Settings that must not reach the module: settings files with values
// outside their keys' valid sets, files too large, swapped position limits,
// and a module whose reply holds reserved codes. Checked by what the
// virtual module receives, what the panel shows and what the log says.

#include "config/drivercodec.h"
#include "config/settingscheck.h"
#include "configtestsupport.h"
#include "modalanswerer.h"
#include "settingsfiledialogs.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QDir>
#include <QMap>
#include <QTest>

namespace {
using Values = QMap<QString, QString>; // short key -> value as a file holds it

// Two complete sets of settings, every value different between them, all
// of them valid in the panel's normal mode.
const Values before = {
    {"StepMode", "6"},
    {"FullScaleCurrent", "3.7"},
    {"IdleCurrent", "1.3"},
    {"TemperatureLimit", "66"},
    {"ReducedCurrent", "0.9"},
    {"PredriverSpeed", "3"},
    {"DecayMode", "2"},
    {"BlankingTime", "1.52"},
    {"AdaptiveBlanking", "1"},
    {"MixedDecayTime", "2.5"},
    {"FixedOffTime", "20.5"},
    {"DriverName", "Feeder"},
    {"PWMMode", "false"},
    {"I2CAddress", "92"},
    {"ModbusConfig", "4"},
    {"BINxButtonsMode", "false"},
    {"AutoRunMode", "false"},
    {"MaxSpeed", "54321"},
    {"MaxAccel", "3000"},
    {"MaxDecel", "4000"},
    {"EnableEndSwitch", "true"},
    {"NCTypeSwitch", "true"},
    {"PosLimitLower", "-5000"},
    {"PosLimitUpper", "88000"},
    {"SmallStep", "123"},
    {"LargeStep", "4567"},
    {"BIN1Steps", "-4000"},
    {"BIN2Steps", "3000"},
    {"AutoRunInvertDirection", "false"},
    {"RequestedSpeed", "2500"},
};
// The set most tests load on top of before, which init has already loaded. Where a key's value
// here differs from before, the module's values show which of the two sets took effect.
const Values after = {
    {"StepMode", "2"},
    {"FullScaleCurrent", "2.5"},
    {"IdleCurrent", "0.8"},
    {"TemperatureLimit", "90"},
    {"ReducedCurrent", "0.4"},
    {"PredriverSpeed", "2"},
    {"DecayMode", "4"},
    {"BlankingTime", "2.00"},
    {"AdaptiveBlanking", "0"},
    {"MixedDecayTime", "4.0"},
    {"FixedOffTime", "30.5"},
    {"DriverName", "Axis Z"},
    {"PWMMode", "false"},
    {"I2CAddress", "20"},
    {"ModbusConfig", "1"},
    {"BINxButtonsMode", "false"},
    {"AutoRunMode", "false"},
    {"MaxSpeed", "20000"},
    {"MaxAccel", "2500"},
    {"MaxDecel", "3500"},
    {"EnableEndSwitch", "false"},
    {"NCTypeSwitch", "false"},
    {"PosLimitLower", "-1000"},
    {"PosLimitUpper", "50000"},
    {"SmallStep", "200"},
    {"LargeStep", "6000"},
    {"BIN1Steps", "-2000"},
    {"BIN2Steps", "2200"},
    {"AutoRunInvertDirection", "true"},
    {"RequestedSpeed", "-3000"},
};

// The keys FileText writes under [DriverSettings]. There are seventeen of them.
const QStringList driverKeys = {
    "StepMode",        "FullScaleCurrent", "IdleCurrent",  "TemperatureLimit", "ReducedCurrent",
    "PredriverSpeed",  "DecayMode",        "BlankingTime", "AdaptiveBlanking", "MixedDecayTime",
    "FixedOffTime",    "DriverName",       "PWMMode",      "I2CAddress",       "ModbusConfig",
    "BINxButtonsMode", "AutoRunMode"};

// Any key not in driverKeys falls into TrajectorySettings, a misspelled driver key included.
QString GroupOf(const QString& key)
{
    // The group name is compared as text by FileText, so these two spellings must match the
    // section headers it writes.
    return driverKeys.contains(key) ? "DriverSettings" : "TrajectorySettings";
}

// Builds INI text with both section headers always present, in a fixed order, even when a group
// has no keys. Within a group, keys come in QMap order. For example, {StepMode=6, MaxSpeed=20000}
// gives "[DriverSettings]\nStepMode=6\n[TrajectorySettings]\nMaxSpeed=20000\n".
QByteArray FileText(const Values& values)
{
    QByteArray text;
    for (const QString group : {"DriverSettings", "TrajectorySettings"}) {
        text += "[" + group.toUtf8() + "]\n";
        for (auto v = values.cbegin(); v != values.cend(); ++v) {
            // The whole map is walked once per group, and each key is written only in the pass for
            // its own group.
            if (GroupOf(v.key()) == group)
                text += v.key().toUtf8() + "=" + v.value().toUtf8() + "\n";
        }
    }
    return text;
}

// Spells booleans as the value sets do, so observed and expected values compare as plain text.
QString Bool(bool value)
{
    return value ? "true" : "false";
}

// Reads four bytes from position onward, least significant first, as one signed 32-bit value. For
// example, bytes 0x10, 0x27, 0, 0 give 10000.
qint32 LE32(const ModuleScrambler::Report& report, int position)
{
    return qint32(quint32(report[position]) | quint32(report[position + 1]) << 8 |
                  quint32(report[position + 2]) << 16 | quint32(report[position + 3]) << 24);
}

// A value of the sets as the panel shows it: the address in base 16.
QString AsShown(const QString& key, const QString& value)
{
    // Used for the "kept" part of a refusal line. For example, before's address "92" becomes
    // "0x5c", since QString::number writes lowercase hex digits.
    return key == "I2CAddress" ? "0x" + QString::number(value.toInt(), 16) : value;
}

// "key=value" lines, for comparisons that name the field that differs.
QStringList Lines(const Values& values)
{
    // QMap iterates in key order, so two maps with the same keys give lists that line up. A
    // failing QCOMPARE then points at the first line that differs.
    QStringList lines;
    for (auto v = values.cbegin(); v != values.cend(); ++v)
        lines.append(v.key() + "=" + v.value());
    return lines;
}
} // namespace

// Each test starts from a fresh window with a connected virtual module and before.zvs already
// loaded. The open-file dialog is replaced by a hook that returns answer.
class SettingsCheckTest : public QObject
{
    Q_OBJECT

private:
    // Created in init and reset in cleanup. The ui pointer comes from it, so ui is only meaningful
    // between those two calls.
    std::unique_ptr<WindowFixture> fixture;
    Ui::MainWindow* ui = nullptr;
    // Set in init from PlugAndConnect and used by Observed and the tests that count commands.
    VirtualModule* module = nullptr;
    // The path the open-dialog hook returns. Load sets it before clicking the button, because the
    // hook reads it at the moment of the click.
    QString answer;

    // Resolves against the "files" directory in the working directory, which init empties and
    // recreates for every test.
    QString PathOf(const QString& name) const { return QDir("files").absoluteFilePath(name); }

    // Writes the text, points the dialog hook at the file, then clicks "Load settings". The file
    // must be complete and closed before the click, or the window would read a partial file.
    void Load(const QString& name, const QByteArray& text)
    {
        QFile file(PathOf(name));
        // On failure QVERIFY returns from Load, so the button is not clicked.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        answer = PathOf(name);
        ui->pbLoadSettings->click();
    }

    // Log lines written since index first.
    static QStringList LogSince(int first) { return WindowFixture::LogLines().mid(first); }

    // Everything the settings reach, as a file would write it: the driver
    // values and the trajectory as the module receives them after "Write
    // values to driver" and "Send data", the name it stores, and the values
    // that stay in the panel.
    Values Observed()
    {
        // Clearing first means the search below sees only the trajectory write caused by this
        // call's clicks, not one from an earlier load or an earlier call.
        module->ClearReceived();
        ui->btnWriteDrvValues->click();
        ui->btnWriteTraj->click();
        Values seen;
        const VirtualModule::DriverValues& sent = module->WorkingDriverValues();
        // The raw registers and codes the module received are put back into a RegisterImage and
        // decoded. This way the comparison covers encoding, sending and decoding together, not
        // just the panel's record.
        RegisterImage image;
        for (int i = 0; i < RegisterImage::count; ++i)
            image.Register[i] = sent.registers[i];
        image.IdleCurrentCode = sent.idleCurrentCode;
        image.ReducedCurrentCode = sent.reducedCurrentCode;
        image.TemperatureLimitByte = sent.temperatureLimit;
        DriverSettingsRecord s;
        DriverCodec::Decode(image, s);
        seen["StepMode"] = QString::number(s.StepMode);
        // Each value is printed with as many decimals as the value sets use: one for most reals,
        // two for BlankingTime (for example "1.52" or "2.00"). This keeps decoding noise out of
        // the comparison.
        seen["FullScaleCurrent"] = QString::asprintf("%.1f", s.FullScaleCurrent);
        seen["IdleCurrent"] = QString::asprintf("%.1f", s.IdleCurrent);
        seen["TemperatureLimit"] = QString::number(s.TemperatureLimit);
        seen["ReducedCurrent"] = QString::asprintf("%.1f", s.ReducedCurrent);
        seen["PredriverSpeed"] = QString::number(s.PredriverSpeed);
        seen["DecayMode"] = QString::number(s.DecayMode);
        seen["BlankingTime"] = QString::asprintf("%.2f", s.BlankingTime);
        seen["AdaptiveBlanking"] = QString::number(s.AdaptiveBlanking);
        seen["MixedDecayTime"] = QString::asprintf("%.1f", s.MixedDecayTime);
        seen["FixedOffTime"] = QString::asprintf("%.1f", s.FixedOffTime);
        // The name is taken from what the module stores, not from the decoded registers.
        seen["DriverName"] = QString::fromStdString(module->Name());
        seen["PWMMode"] = Bool(s.PWMMode);
        // The address stays decimal here, as in the value sets. Only log lines use AsShown's hex
        // form.
        seen["I2CAddress"] = QString::number(sent.address);
        seen["ModbusConfig"] = QString::number(sent.modbusConfig);
        // modeByte holds a single mode, so at most one of these two flags reads true.
        seen["BINxButtonsMode"] = Bool(sent.modeByte == DriverMode::binxUpDown);
        seen["AutoRunMode"] = Bool(sent.modeByte == DriverMode::autoRun);

        // The list is searched from the end so the latest trajectory write counts. If there is
        // none, the trajectory keys are left out of seen, and the comparison fails by listing them
        // as missing.
        const auto& commands = module->Received();
        const auto trajectory =
            std::find_if(commands.rbegin(), commands.rend(), [](const auto& command) {
                return command.code == Command::writeTrajectory;
            });
        if (trajectory == commands.rend())
            return seen;
        const ModuleScrambler::Report& r = trajectory->report;
        using namespace OutputReport;
        seen["MaxSpeed"] = QString::number(LE32(r, trajMaxSpeed));
        seen["MaxAccel"] = QString::number(LE32(r, trajMaxAccel));
        seen["MaxDecel"] = QString::number(LE32(r, trajMaxDecel));
        // The three switch booleans share one flag byte, each tested by its own mask.
        seen["EnableEndSwitch"] = Bool(r[trajSwitchFlags] & trajSwitchEnable);
        seen["NCTypeSwitch"] = Bool(r[trajSwitchFlags] & trajSwitchNCType);
        seen["AutoRunInvertDirection"] = Bool(r[trajSwitchFlags] & trajSwitchInvertDirection);
        seen["BIN1Steps"] = QString::number(LE32(r, trajBIN1Steps));
        seen["BIN2Steps"] = QString::number(LE32(r, trajBIN2Steps));
        // The direction flag carries the sign; compared by magnitude.
        seen["RequestedSpeed"] = QString::number(qAbs(LE32(r, trajRequestedSpeed)));
        // The position limits and the two step sizes are read from the panel's boxes rather than
        // from the report.
        seen["PosLimitLower"] = QString::number(ui->sbPosLimitLower->value());
        seen["PosLimitUpper"] = QString::number(ui->sbPosLimitUpper->value());
        seen["SmallStep"] = QString::number(ui->sbSmallInc->value());
        seen["LargeStep"] = QString::number(ui->sbLargeInc->value());
        return seen;
    }

    // Mirrors Observed, which keeps only the size of RequestedSpeed. For example, after's "-3000"
    // becomes "3000".
    static Values Expected(Values values)
    {
        values["RequestedSpeed"] = QString::number(qAbs(values["RequestedSpeed"].toInt()));
        return values;
    }

private slots:
    // The hook is installed once for the whole run. It captures this and returns whatever answer
    // holds when a dialog would open.
    void initTestCase()
    {
        SettingsFileDialogs::askOpenFileName = [this](QWidget*, const QString&, const QString&,
                                                      const QString&) { return answer; };
    }

    // Order matters here: the files are cleared before the window exists, the module is connected
    // before the first load, and replies are taken before before.zvs is loaded. Every test
    // therefore starts from before's values on a connected module.
    void init()
    {
        QDir("files").removeRecursively();
        QDir().mkpath("files");
        fixture = std::make_unique<WindowFixture>();
        ui = fixture->ui();
        module = &WindowFixture::PlugAndConnect();
        QVERIFY(TestedDevice().IsConnected());
        WindowFixture::TakeReplies();
        Load("before.zvs", FileText(before));
    }

    // Destroying the window between tests keeps one test's panel state out of the next.
    void cleanup() { fixture.reset(); }

    // Checks that each set arrives complete, and that a clean load writes exactly one log line.
    void theTwoSetsLoadWhole()
    {
        QCOMPARE(Lines(Observed()), Lines(Expected(before)));
        // The log length is taken just before the load, so LogSince sees only the lines this load
        // writes.
        const int first = WindowFixture::LogLines().size();
        Load("after.zvs", FileText(after));
        QCOMPARE(LogSince(first), QStringList{"Settings loaded from file: " + PathOf("after.zvs")});
        QCOMPARE(Lines(Observed()), Lines(Expected(after)));
    }

    // One value outside its key's valid set per file; the rest of the file
    // is the other set. The key keeps its value from before, the rest loads.
    void valueOutsideItsSetIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("problem");
        // One form for every refused value, whatever made it so.
        const QString range = "is out of range";
        // For each key, one value that normal mode refuses, covering every key of a settings file.
        const QList<QPair<QString, QString>> rows = {
            {"StepMode", "15"},
            {"FullScaleCurrent", "6.5"},
            {"IdleCurrent", "-0.5"},
            {"TemperatureLimit", "121"},
            {"ReducedCurrent", "7"},
            {"PredriverSpeed", "4"},
            {"DecayMode", "7"},
            {"BlankingTime", "5.2"},
            {"AdaptiveBlanking", "2"},
            {"MixedDecayTime", "0.4"},
            {"FixedOffTime", "128.5"},
            {"DriverName", QString(33, 'n')},
            {"PWMMode", "maybe"},
            {"I2CAddress", "128"},
            {"ModbusConfig", "7"},
            {"BINxButtonsMode", "on"},
            {"AutoRunMode", "yes"},
            {"MaxSpeed", "6000001"},
            {"MaxAccel", "-1"},
            {"MaxDecel", "5000001"},
            {"EnableEndSwitch", "off"},
            {"NCTypeSwitch", "no"},
            {"PosLimitLower", "-100000001"},
            {"PosLimitUpper", "100000001"},
            {"SmallStep", "500001"},
            {"LargeStep", "-5"},
            {"BIN1Steps", "-100000001"},
            {"BIN2Steps", "100000001"},
            {"AutoRunInvertDirection", "sometimes"},
            {"RequestedSpeed", "100000001"},
        };
        // Row names carry at most eight characters of the value, so the 33-character name row
        // stays short, for example "DriverName=nnnnnnnn".
        for (const auto& row : rows)
            QTest::newRow(qPrintable(row.first + "=" + row.second.left(8)))
                << row.first << row.second << range;
        // Values that do not read are refused the same way.
        QTest::newRow("StepMode=three") << "StepMode"
                                        << "three" << range;
        QTest::newRow("FullScaleCurrent=nan") << "FullScaleCurrent"
                                              << "nan" << range;
        QTest::newRow("BlankingTime=") << "BlankingTime"
                                       << "" << range;
    }

    // For the row StepMode=15, the file is after with StepMode=15. The expected log line is
    // "Settings file StepMode.zvs: StepMode=15 is out of range; 6 kept.", and the module is
    // expected to get after's values with StepMode 6.
    void valueOutsideItsSetIsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, problem);
        Values file = after;
        file[key] = value;
        const int first = WindowFixture::LogLines().size();
        // The file is named after the key, so the log line names which row wrote it.
        Load(key + ".zvs", FileText(file));

        // Filtering on "Settings file " drops the "Settings loaded from file" line, which still
        // follows a load with refused keys.
        QCOMPARE(LogSince(first).filter("Settings file "),
                 QStringList{"Settings file " + key + ".zvs: " + key + "=" + value + " " + problem +
                             "; " + AsShown(key, before.value(key)) + " kept."});
        // Only the refused key keeps before's value. Every other key must carry after's value,
        // which shows the rest of the file still loaded.
        Values expected = after;
        expected[key] = before.value(key);
        QCOMPARE(Lines(Observed()), Lines(Expected(expected)));
    }

    // A file without the keys whose default is "not set" (the lists, and
    // the Modbus setting, which has none) leaves those fields as they were,
    // silently; the other missing keys get their defaults as the boxes show
    // them (times of 0 us and address 0 at the bottom of their ranges).
    void missingKeysGetTheirDefaultsAsShown()
    {
        const int first = WindowFixture::LogLines().size();
        // A file holding one key in [DriverSettings] and no trajectory section at all.
        Load("sparse.zvs", "[DriverSettings]\nFullScaleCurrent=2.5\n");
        QCOMPARE(LogSince(first),
                 QStringList{"Settings loaded from file: " + PathOf("sparse.zvs")});
        // The expected values start from before because keys with no usable default (the lists,
        // ModbusConfig, the mode flags) must keep before's values.
        Values expected = before;
        const Values defaults = {
            {"FullScaleCurrent", "2.5"}, {"IdleCurrent", "0.0"},      {"TemperatureLimit", "0"},
            {"ReducedCurrent", "0.0"},   {"AdaptiveBlanking", "0"},   {"DriverName", ""},
            {"MaxSpeed", "10000"},       {"MaxAccel", "2000"},        {"MaxDecel", "2000"},
            {"PosLimitLower", "0"},      {"PosLimitUpper", "100000"}, {"SmallStep", "1000"},
            {"LargeStep", "5000"},       {"BIN1Steps", "-1000"},      {"BIN2Steps", "1000"},
            {"RequestedSpeed", "10000"}, {"BlankingTime", "0.02"},    {"MixedDecayTime", "0.5"},
            {"FixedOffTime", "0.5"},     {"I2CAddress", "1"},
        };
        for (auto d = defaults.cbegin(); d != defaults.cend(); ++d)
            expected[d.key()] = d.value();
        QCOMPARE(Lines(Observed()), Lines(Expected(expected)));
        // The list boxes still show before's indices, 6, 2 and 3, so a missing list key changes
        // nothing on screen.
        QCOMPARE(ui->cbStepMode->currentIndex(), 6);
        QCOMPARE(ui->cbDecayMode->currentIndex(), 2);
        QCOMPARE(ui->cbPredriverSpeed->currentIndex(), 3);
        // Box texts are checked as well as values, since the defaults are meant to appear at the
        // bottom of each box's range.
        QCOMPARE(ui->dsbBlankingTime->text(), QString("0.02"));
        QCOMPARE(ui->dsbMixedDecayTime->text(), QString("0.5"));
        QCOMPARE(ui->dsbFixedOffTime->text(), QString("0.5"));
        QCOMPARE(ui->sbI2CAddress->text(), QString("0x1"));
    }

    // A load sends nothing but what leaving auto-run and a change of the
    // DC-motor mode need: stop and home when auto-run goes off, then the
    // sleep, then one command 128 with the whole loaded record (address,
    // Modbus setting and all), not the panel half-loaded.
    void loadSendsOnlyTheModeSwitch_data()
    {
        QTest::addColumn<QString>("autoRunBefore");
        QTest::addColumn<QString>("pwmMode");
        // The command codes the module should receive during the second load, in order. An empty
        // list means none.
        QTest::addColumn<std::vector<int>>("codes");
        QTest::newRow("into DC-motor mode")
            << "false"
            << "true" << std::vector<int>{Command::enableDriver, Command::writeDriverValues};
        QTest::newRow("same mode") << "false"
                                   << "false" << std::vector<int>{};
        QTest::newRow("auto run switched off")
            << "true"
            << "false" << std::vector<int>{Command::stopTrajectory, Command::setHome};
        QTest::newRow("auto run off, into DC-motor mode")
            << "true"
            << "true"
            << std::vector<int>{Command::stopTrajectory, Command::setHome, Command::enableDriver,
                                Command::writeDriverValues};
    }

    void loadSendsOnlyTheModeSwitch()
    {
        QFETCH(QString, autoRunBefore);
        QFETCH(QString, pwmMode);
        QFETCH(std::vector<int>, codes);
        // The first load sets AutoRunMode per row, so that the second load (after, with auto-run
        // off) either switches it off or leaves it off.
        Values first = before;
        first["AutoRunMode"] = autoRunBefore;
        Load("first.zvs", FileText(first));
        QCOMPARE(ui->cbEnableAutoRun->isChecked(), autoRunBefore == "true");
        Values file = after;
        file["PWMMode"] = pwmMode;
        // Cleared after the first load, so only mode.zvs's commands are compared.
        module->ClearReceived();
        // Counts the modal dialogs that appear during the load. Only the switch into DC-motor mode
        // is expected to ask.
        ModalAnswerer answerer;

        Load("mode.zvs", FileText(file));

        QCOMPARE(module->ReceivedCodes(), codes);
        const bool modeSwitch = pwmMode == "true";
        QCOMPARE(answerer.seen().count, modeSwitch ? 1 : 0);
        QCOMPARE(ui->gbPWMControl->isChecked(), modeSwitch);
        // Without a mode switch nothing more is sent, so there is nothing more to check.
        if (!modeSwitch)
            return;
        const auto& received = module->Received();
        // In both switching rows the codes end with enableDriver and then writeDriverValues. The
        // second-to-last command is therefore the enable command, and its enable byte of 0 puts
        // the driver to sleep.
        QCOMPARE(int(received.at(received.size() - 2).report[OutputReport::enableByte]), 0);
        const VirtualModule::DriverValues& sent = module->WorkingDriverValues();
        // The single write carries the loaded file's address, Modbus setting, temperature limit
        // and name, which shows it was sent after the whole record had loaded.
        QCOMPARE(int(sent.modeByte), DriverMode::dcMotor);
        QCOMPARE(QString::number(sent.address), after["I2CAddress"]);
        QCOMPARE(QString::number(sent.modbusConfig), after["ModbusConfig"]);
        QCOMPARE(QString::number(sent.temperatureLimit), after["TemperatureLimit"]);
        QCOMPARE(TestedDevice().DriverSettings().DriverName, after["DriverName"]);
        // Searches the whole log, since the line may come before the point this test started
        // counting.
        QVERIFY(LogSince(0).contains("Enabling PWMs."));
    }

    // "Write values to driver" writes all or nothing and says why nothing:
    // a busy link names and saves nothing and leaves "Driver values" as it
    // was; without a module the entry still takes the panel's values.
    void writeButtonSaysWhatBecameOfTheWrite_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::vector<int>>("codes");
        QTest::addColumn<QString>("line"); // empty: none
        QTest::addColumn<bool>("stored");
        QTest::newRow("written") << "connected"
                                 << std::vector<int>{Command::writeDriverValues,
                                                     Command::setDriverName,
                                                     Command::saveDriverValues}
                                 << "" << true;
        // A busy link sends nothing and must leave the stored entry as it was.
        QTest::newRow("busy") << "busy" << std::vector<int>{}
                              << "Driver values not written: the link is busy." << false;
        QTest::newRow("no module") << "unplugged" << std::vector<int>{}
                                   << "Driver values not written: no module connected." << true;
    }

    // The row's link state is set up before the temperature box is changed to 77, so the click
    // alone decides what is sent, logged and stored.
    void writeButtonSaysWhatBecameOfTheWrite()
    {
        QFETCH(QString, link);
        QFETCH(std::vector<int>, codes);
        QFETCH(QString, line);
        QFETCH(bool, stored);
        if (link == "unplugged") {
            VirtualBus::Unplug(*module);
            WindowFixture::TakeReplies();
            QVERIFY(!TestedDevice().IsConnected());
        }
        // Busy is set only for the click and cleared right after, so the checks and cleanup run on
        // a free link.
        if (link == "busy")
            TestedDevice().SetBusy(true);
        ui->sbTempLimit->setValue(77);
        module->ClearReceived();
        const int first = WindowFixture::LogLines().size();

        ui->btnWriteDrvValues->click();
        TestedDevice().SetBusy(false);

        QCOMPARE(module->ReceivedCodes(), codes);
        const QStringList notWritten = LogSince(first).filter("not written");
        QCOMPARE(notWritten, line.isEmpty() ? QStringList() : QStringList{line});
        // The handshake stored "Driver values" already; the write updates it.
        const int entry = fixture->ConfigurationNames().indexOf("Driver values");
        QVERIFY(entry >= 0);
        // Entry texts are ';'-separated: the name, then StepMode, FullScaleCurrent, IdleCurrent,
        // and the temperature limit in field 4. So "77" there means the click updated the entry.
        QCOMPARE(fixture->Configurations().Texts().at(entry).section(';', 4, 4) == "77", stored);
        // Only a completed write logs the saving line.
        QCOMPARE(LogSince(first).contains("Saving Zorvek driver values..."), link == "connected");
    }

    void fileLargerThanOneMebibyteIsRefusedWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("loads");
        // The limit is inclusive: exactly 1 MiB loads, and one byte more is refused.
        QTest::newRow("1 MiB") << 1024 * 1024 << true;
        QTest::newRow("1 MiB and 1 byte") << 1024 * 1024 + 1 << false;
    }

    void fileLargerThanOneMebibyteIsRefusedWhole()
    {
        QFETCH(int, size);
        QFETCH(bool, loads);
        // The padding sits on a line that starts with ';'. The loader must skip it as a comment,
        // so that the 1 MiB row loads with no problems. The x count is size minus the text so far
        // minus one for the closing newline, which makes the total exactly size.
        QByteArray text = FileText(after) + ";";
        text += QByteArray(size - text.size() - 1, 'x') + "\n";
        QCOMPARE(text.size(), size);
        const int first = WindowFixture::LogLines().size();
        Load("big.zvs", text);

        const QString path = PathOf("big.zvs");
        if (loads) {
            QCOMPARE(LogSince(first), QStringList{"Settings loaded from file: " + path});
            QCOMPARE(Lines(Observed()), Lines(Expected(after)));
            QVERIFY(SettingsCheck::CheckSettingsFile(path, SettingsLimits()).isEmpty());
            return;
        }
        QCOMPARE(LogSince(first),
                 QStringList{"Settings file big.zvs is larger than 1 MiB; nothing loaded."});
        // A refused file adds no configuration entry, and the panel keeps before's values.
        QVERIFY(!fixture->ConfigurationNames().contains("big.zvs"));
        QCOMPARE(Lines(Observed()), Lines(Expected(before)));
        const QVector<SettingsProblem> problems =
            SettingsCheck::CheckSettingsFile(path, SettingsLimits());
        QCOMPARE(problems.size(), 1);
        // The check's own wording gives the exact byte count, unlike the window's log line.
        QCOMPARE(SettingsCheck::ProblemLine(problems.at(0)),
                 path + " is larger than 1 MiB (1048577 bytes)");
    }

    // Limits the wrong way round are refused as a pair, each valid alone.
    void swappedPositionLimitsKeepBoth()
    {
        // Each limit alone is within range. Only their order is wrong, and that refuses both
        // together.
        Values file = after;
        file["PosLimitLower"] = "90000";
        file["PosLimitUpper"] = "10000";
        const int first = WindowFixture::LogLines().size();
        Load("swapped.zvs", FileText(file));
        QCOMPARE(LogSince(first).filter("Settings file "),
                 QStringList{"Settings file swapped.zvs: PosLimitLower=90000 is above "
                             "PosLimitUpper=10000; -5000 and 88000 kept."});
        Values expected = after;
        expected["PosLimitLower"] = before.value("PosLimitLower");
        expected["PosLimitUpper"] = before.value("PosLimitUpper");
        QCOMPARE(Lines(Observed()), Lines(Expected(expected)));
        // The final-position box's range follows the kept limits, not the refused ones.
        QCOMPARE(ui->sbFinPos->minimum(), -5000);
        QCOMPARE(ui->sbFinPos->maximum(), 88000);
    }

    // The current limit follows the window's mode: workbench mode allows
    // 15 A, so a file's 12 A loads and goes out.
    void workbenchModeRaisesTheCurrentLimit()
    {
        // F12 switches the window into workbench mode before anything loads, because the limits
        // are taken at load time.
        QTest::keyClick(&fixture->Window(), Qt::Key_F12);
        QVERIFY(fixture->Window().WorkbenchMode());
        Values file = after;
        // 12 A and 10 A would be refused in normal mode, where checkListsEveryProblem shows the
        // full-scale limit is 6.
        file["FullScaleCurrent"] = "12.0";
        file["IdleCurrent"] = "10.0";
        const int first = WindowFixture::LogLines().size();
        Load("strong.zvs", FileText(file));
        QCOMPARE(LogSince(first).filter("Settings file "), QStringList());
        // Observed prints currents with one decimal, so "12.0" and "10.0" compare directly.
        QCOMPARE(Lines(Observed()), Lines(Expected(file)));
    }

    // The check the command line runs: every problem of a file on its own
    // line, with the current limits given.
    void checkListsEveryProblem_data()
    {
        QTest::addColumn<bool>("workbench");
        QTest::addColumn<QStringList>("lines");
        // Lines come in the file's key order, then the pair check of the position limits, with
        // keys unknown to settings files last. DriverName=Axis is valid and gives no line.
        const QStringList common = {
            "DriverSettings/StepMode=15 is out of range (0 to 8)",
            "DriverSettings/TemperatureLimit=hot is not a whole number",
            "DriverSettings/ModbusConfig=6 is out of range (0 to 5)",
            "TrajectorySettings/PosLimitLower=500 is above TrajectorySettings/PosLimitUpper=-500",
            "DriverSettings/StepMod=3 is not a key of settings files",
        };
        QStringList normal = common;
        // Inserted at index 1 so that the full-scale line sits between StepMode and
        // TemperatureLimit, as in the file.
        normal.insert(1, "DriverSettings/FullScaleCurrent=7.5 is out of range (0 to 6)");
        QTest::newRow("normal") << false << normal;
        QTest::newRow("workbench") << true << common;
    }

    void checkListsEveryProblem()
    {
        QFETCH(bool, workbench);
        QFETCH(QStringList, lines);
        QFile file(PathOf("check.zvs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[DriverSettings]\nStepMode=15\nStepMod=3\nFullScaleCurrent=7.5\n"
                   "TemperatureLimit=hot\nModbusConfig=6\nDriverName=Axis\n"
                   "[TrajectorySettings]\nPosLimitLower=500\nPosLimitUpper=-500\n");
        file.close();
        QStringList seen;
        // The limits come from the row, so the same file gives one more problem in normal mode
        // than in workbench mode.
        for (const SettingsProblem& problem : SettingsCheck::CheckSettingsFile(
                 file.fileName(), SettingsLimits::ForWorkbench(workbench)))
            seen.append(SettingsCheck::ProblemLine(problem));
        QCOMPARE(seen, lines);
        // before.zvs, written by init, must pass with default limits.
        QVERIFY(SettingsCheck::CheckSettingsFile(PathOf("before.zvs"), SettingsLimits()).isEmpty());
        // A file that does not exist yields exactly one problem.
        QCOMPARE(SettingsCheck::CheckSettingsFile(PathOf("none.zvs"), SettingsLimits()).size(), 1);
    }
};

ZORVEK_REGISTER_TEST(SettingsCheckTest)
#include "tst_settingscheck.moc"
