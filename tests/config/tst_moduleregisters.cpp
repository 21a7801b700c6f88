// The values write and read-back between the device object and the
// virtual module's register store, without a window.

#include "config/drivercodec.h"
#include "configtestsupport.h"
#include "device/logger.h"
#include "recordedits.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>
#include <QTimer>

namespace {
// Returns one fixed record that the write and read-back tests compare against. After a round trip,
// TBLANK 100, TDECAY 12, TOFF 60 and ModbusConfig 4 are checked as written. TemperatureLimit 70
// and I2CAddress 0x22 are checked against the module's store.
DriverSettingsRecord SomeSettings()
{
    DriverSettingsRecord s;
    s.StepMode = 6;
    s.FullScaleCurrent = 3.1;
    s.IdleCurrent = 0.8;
    s.ReducedCurrent = 0.4;
    s.TemperatureLimit = 70;
    s.PredriverSpeed = 2;
    s.DTIME = 2;
    s.TDRIVE = 3;
    s.IDRIVE = 1;
    s.DecayMode = 2;
    s.TBLANK = 100;
    s.AdaptiveBlanking = 1;
    s.TDECAY = 12;
    s.TOFF = 60;
    s.I2CAddress = 0x22;
    s.ModbusConfig = 4;
    return s;
}

// Reads the log file again on each call, so a test can compare its size or last line before and
// after a command.
QStringList LogLinesOf(const QString& fileName)
{
    return TestLog::LinesOfFile(fileName);
}
} // namespace

class ModuleRegistersTest : public QObject
{
    Q_OBJECT

private:
    // initTestCase removes this file before it creates the logger, so every line read back comes
    // from this run.
    static constexpr const char* logFileName = "registers-log.txt";
    std::unique_ptr<ZorvekDRV> device;
    // The device is given a raw pointer to this logger through SetLogger, so the logger must
    // outlive the device.
    std::unique_ptr<Logger> logger;
    // Not owned: it points at the module PlugAndConnect returns, and Connect sets it again after
    // each replug.
    VirtualModule* module = nullptr;

    // Plugs a module and connects the tested device. It then drains pending replies and clears the
    // module's received list, so each test counts only the commands it causes. The logger is
    // attached before plugging, so the connection's own messages reach the file, and again
    // afterwards.
    void Connect()
    {
        TestedDevice().SetLogger(logger.get());
        module = &WindowFixture::PlugAndConnect();
        TestedDevice().SetLogger(logger.get());
        QVERIFY(TestedDevice().IsConnected());
        WindowFixture::TakeReplies();
        module->ClearReceived();
    }

private slots:
    void initTestCase()
    {
        // The bus is reset first so that no module from an earlier test class remains, and the
        // device is registered as the tested device before Connect uses it.
        WindowFixture::ResetBus();
        device = std::make_unique<ZorvekDRV>();
        UseTestedDevice(*device);
        QFile::remove(logFileName);
        logger = std::make_unique<Logger>(nullptr, logFileName);
        Connect();
    }

    void cleanupTestCase()
    {
        // The device goes before the bus reset and the logger is released last, after the device
        // that points at it.
        device.reset();
        WindowFixture::ResetBus();
        logger.reset();
    }

    void init()
    {
        // writeIsRefusedWhileBusy leaves the device busy, so every test starts by clearing the
        // flag along with the module's received list.
        TestedDevice().SetBusy(false);
        module->ClearReceived();
    }

    // Exactly one command goes out, and afterwards the device is receiving but not busy. The store
    // is compared field by field with DriverCodec::Encode of the same record, so the test follows
    // whatever the codec computes rather than fixed register numbers.
    void writeReachesTheStore()
    {
        TestedDevice().SetDriverSettings(SomeSettings());
        TestedDevice().WriteDriverValues(SettingsLimits());
        QCOMPARE(module->ReceivedCodes(), std::vector<int>({Command::writeDriverValues}));
        QVERIFY(TestedDevice().IsReceiving());
        QVERIFY(!TestedDevice().IsBusy());
        QCOMPARE(LogLinesOf(logFileName).last(), QString("Writing Zorvek driver values..."));

        const RegisterImage image = DriverCodec::Encode(SomeSettings());
        const VirtualModule::DriverValues& stored = module->WorkingDriverValues();
        // Only the first seven registers are compared here.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(stored.registers[i], std::uint16_t(image.Register[i]));
        QCOMPARE(int(stored.temperatureLimit), 70);
        QCOMPARE(stored.idleCurrentCode, std::uint16_t(image.IdleCurrentCode));
        QCOMPARE(stored.reducedCurrentCode, std::uint16_t(image.ReducedCurrentCode));
        QCOMPARE(int(stored.address), 0x22);
        QCOMPARE(int(stored.modbusConfig), 4);
        // SomeSettings leaves PWMMode, BINxButtonsMode and AutoRunMode unset, so the mode byte is
        // 1, as in the step/dir row below.
        QCOMPARE(int(stored.modeByte), 1);
    }

    void readBackGivesTheWrittenValues()
    {
        TestedDevice().SetDriverSettings(SomeSettings());
        TestedDevice().WriteDriverValues(SettingsLimits());
        // The other settings are put into the module directly, not through the device, so the
        // trajectory values checked below can only have arrived through the read.
        VirtualModule::OtherSettings& other = module->WorkingOtherSettings();
        other.maxSpeed = 42000;
        other.switchFlags = InputReport::otherSwitchInvertDirection;
        other.bin2Steps = 4321;

        // The record is emptied first, so every compared field must come from the module's reply,
        // which TakeReplies applies.
        TestedDevice().SetDriverSettings(DriverSettingsRecord());
        TestedDevice().GetDriverValues();
        WindowFixture::TakeReplies();
        const DriverSettingsRecord& s = TestedDevice().DriverSettings();
        DriverSettingsRecord expected = SomeSettings();
        // The expected record goes through Encode and Decode once. Fields the codec changes are
        // therefore compared as they come back, not as they were set.
        DriverCodec::Decode(DriverCodec::Encode(expected), expected);
        QCOMPARE(DriverCodec::SettingsList(s), DriverCodec::SettingsList(expected));
        QCOMPARE(s.TBLANK, 100);
        QCOMPARE(s.TDECAY, 12);
        QCOMPARE(s.TOFF, 60);
        QCOMPARE(s.ModbusConfig, 4);
        QCOMPARE(TestedDevice().Trajectory().MaxSpeed, 42000);
        QVERIFY(TestedDevice().Trajectory().AutoRunInvertDirection);
        // switchFlags holds only the invert-direction bit, so the end switch reads back as
        // disabled.
        QVERIFY(!TestedDevice().Trajectory().EnableEndSwitch);
        QCOMPARE(TestedDevice().Trajectory().BIN2Steps, 4321);
        QVERIFY(LogLinesOf(logFileName).contains("Values read from driver."));
    }

    void moduleModeFollowsTheModeByte_data()
    {
        // Expected mode bytes: 1 with no flag, 3 with PWM, 5 with BINx buttons, 6 when auto run is
        // set together with the other two.
        QTest::addColumn<bool>("pwm");
        QTest::addColumn<bool>("binx");
        QTest::addColumn<bool>("autoRun");
        QTest::addColumn<int>("mode");
        QTest::newRow("step/dir") << false << false << false << 1;
        QTest::newRow("DC motor") << true << false << false << 3;
        QTest::newRow("BINx buttons") << false << true << false << 5;
        QTest::newRow("auto run over the others") << true << true << true << 6;
    }

    void moduleModeFollowsTheModeByte()
    {
        QFETCH(bool, pwm);
        QFETCH(bool, binx);
        QFETCH(bool, autoRun);
        QFETCH(int, mode);
        TestedDevice().SetDriverSettings(SomeSettings());
        RecordEdits::DriverSettings([&](DriverSettingsRecord& s) {
            s.PWMMode = pwm;
            s.BINxButtonsMode = binx;
            s.AutoRunMode = autoRun;
        });
        TestedDevice().WriteDriverValues(SettingsLimits());
        // The same mode byte must appear in three places: the live values, the real-time report
        // and the driver-values reply.
        QCOMPARE(int(module->LiveValues().mode), mode);
        QCOMPARE(int(module->RealTimeReport()[InputReport::rtDriverMode]), mode);
        QCOMPARE(int(module->DriverValuesReport()[InputReport::replyModeByte]), mode);

        TestedDevice().SetDriverSettings(DriverSettingsRecord());
        TestedDevice().GetDriverValues();
        WindowFixture::TakeReplies();
        QCOMPARE(TestedDevice().DriverSettings().AutoRunMode, autoRun);
        // BINx mode is read back only when auto run does not take the mode byte. In the last row
        // binx is true but autoRun wins, so it reads false.
        QCOMPARE(TestedDevice().DriverSettings().BINxButtonsMode, binx && !autoRun);
        QCOMPARE(TestedDevice().DriverSettings().PWMMode, pwm);
    }

    void writeIsRefusedWhileBusy()
    {
        // The line count is taken before the write, so the check below proves that the refused
        // write logged nothing.
        const int lines = LogLinesOf(logFileName).size();
        TestedDevice().SetBusy(true);
        TestedDevice().WriteDriverValues(SettingsLimits());
        QVERIFY(module->ReceivedCodes().empty());
        QCOMPARE(LogLinesOf(logFileName).size(), lines);
        QVERIFY(TestedDevice().IsBusy());
    }

    void resetFaultsClearsTheFaults()
    {
        // The two flags together read back as 0x21 in byte replyRegisters + 14 of the
        // driver-values reply, and both are 0 after ResetFaults.
        module->LiveValues().faultFlags =
            InputReport::faultOvertemperature | InputReport::faultUndervoltage;
        QCOMPARE(int(module->DriverValuesReport()[InputReport::replyRegisters + 14]), 0x21);
        TestedDevice().ResetFaults();
        QCOMPARE(int(module->LiveValues().faultFlags), 0);
        QCOMPARE(int(module->DriverValuesReport()[InputReport::replyRegisters + 14]), 0);
    }

    // A restart keeps what command 130 stored, and only that.
    void restartKeepsSavedValues_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("not saved") << false;
    }

    void restartKeepsSavedValues()
    {
        QFETCH(bool, save);
        // The module's stored values from before this row, for comparison in the not-saved case.
        const VirtualModule::DriverValues before = module->Configuration().storedDriverValues;
        DriverSettingsRecord written = SomeSettings();
        // A different limit in each row means a value left over from the other row cannot match.
        written.TemperatureLimit = save ? 55 : 66;
        // BINx buttons make the written mode byte 5, which the restart shows only when it was
        // saved.
        written.BINxButtonsMode = true;
        TestedDevice().SetDriverSettings(written);
        TestedDevice().WriteDriverValues(SettingsLimits());
        // Set directly in the module's working settings; it survives the replug only if
        // SaveDriverValues ran.
        module->WorkingOtherSettings().bin1Steps = -777;
        if (save)
            TestedDevice().SaveDriverValues();

        VirtualBus::Replug(*module);
        QCOMPARE(int(module->LiveValues().mode), save ? 5 : int(before.modeByte));
        WindowFixture::TakeReplies(); // the dead handle disconnects
        QVERIFY(!TestedDevice().IsConnected());
        // Calling the enumeration handler directly lets the device find the module again without
        // waiting for a timer.
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(TestedDevice().IsConnected());
        // Emptying the record before draining the replies means the compared values come from the
        // read after reconnecting.
        TestedDevice().SetDriverSettings(DriverSettingsRecord());
        WindowFixture::TakeReplies();

        const DriverSettingsRecord& s = TestedDevice().DriverSettings();
        if (save) {
            QCOMPARE(s.TemperatureLimit, 55);
            QCOMPARE(s.StepMode, 6);
            QCOMPARE(s.I2CAddress, 0x22);
            QVERIFY(s.BINxButtonsMode);
            QCOMPARE(TestedDevice().Trajectory().BIN1Steps, -777);
        } else {
            QCOMPARE(s.TemperatureLimit, int(before.temperatureLimit));
            QCOMPARE(s.I2CAddress, int(before.address));
            QCOMPARE(s.BINxButtonsMode, before.modeByte == DriverMode::binxUpDown);
            QCOMPARE(TestedDevice().Trajectory().BIN1Steps,
                     module->Configuration().storedOtherSettings.bin1Steps);
        }
    }

    void writeWithoutModuleSendsNothing()
    {
        // After unplugging, the count of received commands and the whole log are captured. The
        // write must leave both unchanged and return NoModule. The test ends with a replug and
        // Connect, so any later test finds a connected module.
        VirtualBus::Unplug(*module);
        WindowFixture::TakeReplies();
        QVERIFY(!TestedDevice().IsConnected());
        const int received = int(module->Received().size());
        const QStringList logBefore = LogLinesOf(logFileName);
        // Nothing went out, and the caller hears so; the log claims no write.
        QCOMPARE(TestedDevice().WriteDriverValues(SettingsLimits()),
                 ZorvekDRV::ValuesWrite::NoModule);
        QCOMPARE(int(module->Received().size()), received);
        QCOMPARE(LogLinesOf(logFileName), logBefore);
        VirtualBus::Replug(*module);
        Connect();
    }
};

ZORVEK_REGISTER_TEST(ModuleRegistersTest)
#include "tst_moduleregisters.moc"
