// What the module is never sent: the reserved codes of its own reply, and
// any record value outside its field's valid set, whatever put it there.

#include "config/drivercodec.h"
#include "configtestsupport.h"
#include "recordedits.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

namespace {
// CTRL and DECAY of the module's factory values, with their mode fields.
constexpr std::uint16_t factoryCtrl = 0x619;
constexpr std::uint16_t factoryDecay = 0x500;
// Step mode is the four bits from bit 3 of CTRL: the reserved 12 goes in as 12 << 3 = 0x60, inside
// the mask 0x78.
constexpr int ctrlStepModeShift = 3;
constexpr std::uint16_t ctrlStepModeBits = 0xF << ctrlStepModeShift;
constexpr int decayModeShift = 8;
// Decay mode is the three bits from bit 8 of DECAY: the reserved 7 fills all three as 0x700.
constexpr std::uint16_t decayModeBits = 0x7 << decayModeShift;

// These readers take a field straight from the module's registers, in the position the masks above
// give it.
int StepModeOf(const VirtualModule::DriverValues& values)
{
    return (values.registers[DriverCodec::Reg::CTRL] & ctrlStepModeBits) >> ctrlStepModeShift;
}

int DecayModeOf(const VirtualModule::DriverValues& values)
{
    return (values.registers[DriverCodec::Reg::DECAY] & decayModeBits) >> decayModeShift;
}

// The Modbus setting is its own byte, read as it is.
int ModbusOf(const VirtualModule::DriverValues& values)
{
    return values.modbusConfig;
}

using FieldOf = int (*)(const VirtualModule::DriverValues&);
} // namespace

// Registering the function-pointer type lets each data row carry the reader for its field.
Q_DECLARE_METATYPE(FieldOf)

class SentValuesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    Ui::MainWindow* ui = nullptr;

    // Looks the list up by object name, so a data row can name it as text.
    QComboBox* Combo(const QString& name) { return fixture->Window().findChild<QComboBox*>(name); }

private slots:
    void init()
    {
        // A fresh window for every test; each test plugs its own module with its own
        // configuration.
        fixture = std::make_unique<WindowFixture>();
        ui = fixture->ui();
    }

    void cleanup() { fixture.reset(); }

    // A module reply with a reserved code: its list shows no selection, and
    // "Write values to driver" sends nothing (no values, name or save) until
    // the operator chooses an entry, which then goes out.
    void reservedCodeOfTheModuleIsNeverWrittenBack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("reserved");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<FieldOf>("fieldOf");
        // Each row gives the record key, a reserved code past the valid range, that range as the
        // log prints it, the list's object name and the reader for the field.
        QTest::newRow("step mode") << "StepMode" << 12 << "0 to 8"
                                   << "cbStepMode" << &StepModeOf;
        QTest::newRow("decay mode") << "DecayMode" << 7 << "0 to 5"
                                    << "cbDecayMode" << &DecayModeOf;
        QTest::newRow("Modbus setting") << "ModbusConfig" << 9 << "0 to 5"
                                        << "cbModbusConfig" << &ModbusOf;
    }

    void reservedCodeOfTheModuleIsNeverWrittenBack()
    {
        QFETCH(QString, key);
        QFETCH(int, reserved);
        QFETCH(QString, range);
        QFETCH(QString, combo);
        QFETCH(FieldOf, fieldOf);
        VirtualModule::Config config;
        VirtualModule::DriverValues& stored = config.storedDriverValues;
        // Only the field under test gets the reserved code; CTRL and DECAY otherwise hold their
        // factory values.
        stored.registers[DriverCodec::Reg::CTRL] = factoryCtrl;
        stored.registers[DriverCodec::Reg::DECAY] = factoryDecay;
        if (key == "StepMode")
            stored.registers[DriverCodec::Reg::CTRL] =
                (factoryCtrl & ~ctrlStepModeBits) | reserved << ctrlStepModeShift;
        else if (key == "DecayMode")
            stored.registers[DriverCodec::Reg::DECAY] =
                (factoryDecay & ~decayModeBits) | reserved << decayModeShift;
        else
            stored.modbusConfig = std::uint8_t(reserved);
        VirtualModule& module = WindowFixture::PlugAndConnect(config);
        WindowFixture::TakeReplies();
        QVERIFY(TestedDevice().IsConnected());
        // On connecting, the list shows no selection, and the log names the key, the code and the
        // valid range.
        QCOMPARE(Combo(combo)->currentIndex(), -1);
        QVERIFY(WindowFixture::LogLines().contains(
            "Values read from driver outside their valid set: " + key + "=" +
            QString::number(reserved) + " is out of range (" + range + ")."));

        module.ClearReceived();
        // With the field unset, the write sends nothing at all, the log gives the reason, and the
        // module still holds the reserved code.
        ui->btnWriteDrvValues->click();
        QCOMPARE(module.ReceivedCodes(), std::vector<int>());
        QCOMPARE(WindowFixture::LogLines().last(),
                 "Driver values not written: " + key + " is not set.");
        QCOMPARE(fieldOf(module.WorkingDriverValues()), reserved);

        // Once an entry is chosen, the full sequence of values, name and save goes out, and the
        // module's field becomes index 2.
        Combo(combo)->setCurrentIndex(2);
        ui->btnWriteDrvValues->click();
        QCOMPARE(module.ReceivedCodes(),
                 std::vector<int>({Command::writeDriverValues, Command::setDriverName,
                                   Command::saveDriverValues}));
        QCOMPARE(fieldOf(module.WorkingDriverValues()), 2);
    }

    // Numbers of a reply outside their boxes' ranges are shown at the
    // box's limit, and that is what goes back.
    void outOfRangeNumbersOfTheModuleGoBackAsShown()
    {
        VirtualModule::Config config;
        // Address 0, limit 200 and max speed 9000000 lie outside the boxes' ranges. They are shown
        // at the limits 1, 120 and 6000000.
        config.storedDriverValues.address = 0;
        config.storedDriverValues.temperatureLimit = 200;
        config.storedOtherSettings.maxSpeed = 9000000;
        VirtualModule& module = WindowFixture::PlugAndConnect(config);
        WindowFixture::TakeReplies();
        QCOMPARE(ui->sbI2CAddress->value(), 1);
        QCOMPARE(ui->sbTempLimit->value(), 120);
        QCOMPARE(ui->sbVmax->value(), 6000000);

        module.ClearReceived();
        // Both writes send the clamped values shown, not what the module reported.
        ui->btnWriteDrvValues->click();
        ui->btnWriteTraj->click();
        QCOMPARE(int(module.WorkingDriverValues().address), 1);
        QCOMPARE(int(module.WorkingDriverValues().temperatureLimit), 120);
        QCOMPARE(int(module.Motion().trajectory.maxSpeed), 6000000);
    }

    // The last check before each command: whatever put a value outside its
    // set into a record, the command is not sent and the log names it.
    void recordOutsideItsSetIsNotSent()
    {
        VirtualModule& module = WindowFixture::PlugAndConnect();
        WindowFixture::TakeReplies();
        // Each case: spoil puts one field just outside its set, send issues the command, and line
        // is the expected last log line. For example, TOFF 256 is one past the largest valid 255.
        const struct
        {
            void (*spoil)();
            void (*send)();
            QString line;
        } cases[] = {
            {[] {
                 RecordEdits::DriverSettings(
                     [](DriverSettingsRecord& s) { s.FullScaleCurrent = 7.0; });
             },
             [] { TestedDevice().WriteDriverValues(SettingsLimits()); },
             "Driver values not written: FullScaleCurrent=7 is out of range (0 to 6)."},
            {[] { RecordEdits::DriverSettings([](DriverSettingsRecord& s) { s.TOFF = 256; }); },
             [] { TestedDevice().WriteDriverValues(SettingsLimits()); },
             "Driver values not written: TOFF=256 is out of range (0 to 255)."},
            {[] { RecordEdits::DriverSettings([](DriverSettingsRecord& s) { s.I2CAddress = 0; }); },
             [] { TestedDevice().WriteDriverValues(SettingsLimits()); },
             "Driver values not written: I2CAddress=0 is out of range (1 to 127)."},
            {[] { RecordEdits::Trajectory([](TrajectoryData& t) { t.MaxSpeed = 7000000; }); },
             [] { TestedDevice().WriteTrajectory(); },
             "Trajectory not written: MaxSpeed=7000000 is out of range (0 to 6000000)."},
            {[] { RecordEdits::PWM([](PWMSettingsRecord& pwm) { pwm.DutyA = 150; }); },
             [] { TestedDevice().WritePWM(); },
             "PWM values not written: DutyA=150 is out of range (-100 to 100)."},
        };
        // Unspoiled copies are taken once and restored before each case, so exactly one field is
        // outside its set each time.
        const DriverSettingsRecord settings = TestedDevice().DriverSettings();
        const TrajectoryData trajectory = TestedDevice().Trajectory();
        const PWMSettingsRecord pwm = TestedDevice().PWM();
        for (const auto& c : cases) {
            TestedDevice().SetDriverSettings(settings);
            TestedDevice().SetTrajectory(trajectory);
            TestedDevice().SetPWM(pwm);
            c.spoil();
            module.ClearReceived();
            c.send();
            // The case's expected line names the failing case in the message.
            QVERIFY2(module.ReceivedCodes().empty(), qPrintable(c.line));
            QCOMPARE(WindowFixture::LogLines().last(), c.line);
        }
        // The same records unspoiled go out.
        TestedDevice().SetDriverSettings(settings);
        TestedDevice().SetTrajectory(trajectory);
        TestedDevice().SetPWM(pwm);
        module.ClearReceived();
        TestedDevice().WriteDriverValues(SettingsLimits());
        TestedDevice().WriteTrajectory();
        TestedDevice().WritePWM();
        QCOMPARE(module.ReceivedCodes(),
                 std::vector<int>(
                     {Command::writeDriverValues, Command::writeTrajectory, Command::writePWM}));
    }
};

ZORVEK_REGISTER_TEST(SentValuesTest)
#include "tst_sentvalues.moc"
