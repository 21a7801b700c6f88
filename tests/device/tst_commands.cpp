/*
 * Sends each outgoing command of the tested device to one virtual module that stays connected for
 * the whole class, and checks the command codes, chosen payload bytes and log lines that result.
 * Simple commands come from a table of send functions, each with its expected codes, one optional
 * data byte and one log line. Step frequency, PWM, name and trajectory have tests of their own
 * that check the arithmetic and byte layout of the payload. init reconnects the module when a
 * restart took it off the bus and clears what it received, so each test sees only its own
 * commands. The last test shuts the device down, so it has to stay last.
 */
#include "devicetestsupport.h"
#include "recordedits.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {
using ModuleReport65 = ModuleScrambler::Report;

// Reads four bytes at position as a little-endian 32-bit value: 0x7F 0x12 0x00 0x00 gives 0x127F =
// 4735. Callers cast to qint32 for signed fields, so 0xFE 0xFF 0xFF 0xFF reads as -2.
quint32 LE32At(const ModuleReport65& report, int position)
{
    return quint32(report[position]) | quint32(report[position + 1]) << 8 |
           quint32(report[position + 2]) << 16 | quint32(report[position + 3]) << 24;
}

// One simple command: the call that sends it, the codes the module must receive in order, one
// payload byte of the last report to check (dataPosition -1 skips it) and the single log line it
// writes.
struct CatalogueEntry
{
    std::function<void()> send;
    std::vector<int> codes;
    int dataPosition; // -1: no data byte checked
    int dataValue;
    QString logLine;
};

const std::vector<CatalogueEntry>& Catalogue()
{
    // Built once, on the first call. The order must match the row names in catalogue_data. Enable
    // and sleep share code 161 and differ only in byte 21. TestButtons(2) is checked by its
    // argument landing at byte 3, and the two read commands expect their codes repeated as listed.
    static const std::vector<CatalogueEntry> entries = {
        {[] { TestedDevice().RestartDevice(); }, {2}, -1, 0, "Restarting device..."},
        {[] { TestedDevice().EnableRTStream(); }, {160}, -1, 0, "Enabling real-time data stream."},
        {[] { TestedDevice().EnableDriver(); }, {161}, 21, 1, "Enabling driver (out of Sleep)."},
        {[] { TestedDevice().SleepDriver(); }, {161}, 21, 0, "Stopping driver (Sleep)."},
        {[] { TestedDevice().SaveDriverValues(); }, {130}, -1, 0, "Saving Zorvek driver values..."},
        {[] { TestedDevice().StopTrajectory(); }, {178}, -1, 0, "Stop trajectory..."},
        {[] { TestedDevice().SetHome(); }, {179}, -1, 0, "Settign home..."},
        {[] { TestedDevice().TestButtons(2); }, {180}, 3, 2, "Testing buttons..."},
        {[] { TestedDevice().GetDriverValues(); },
         {129, 129, 136, 136},
         -1,
         0,
         "Getting Zorvek driver values..."},
        {[] { TestedDevice().GetDriverName(); },
         {193, 193},
         -1,
         0,
         "Getting Zorvek driver name..."},
    };
    return entries;
}
} // namespace

// What the module receives for each command, after the handshake has set
// the scrambling key (so every report here travels scrambled).
class CommandsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;
    // Set once in initTestCase and shared by all tests; init uses the same module object again
    // after a restart takes it off the bus.
    VirtualModule* module = nullptr;

    // The last report the module received; only called after a command was sent, as back() on an
    // empty list is undefined.
    const VirtualModule::ReceivedCommand& LastReceived() const { return module->Received().back(); }

private slots:
    void initTestCase()
    {
        fixture = std::make_unique<DeviceFixture>();
        module = &DeviceFixture::PlugAndConnect();
        QVERIFY(TestedDevice().IsConnected());
        // The handshake's key is the module's own, which the scrambled reports checked in
        // catalogue rely on.
        QCOMPARE(TestedDevice().ScramblingKey(), module->Key());
    }

    void cleanupTestCase() { fixture.reset(); }

    void init()
    {
        // Command 2 restarts the module: the link notices at its next tick,
        // and the module is connected again once it is back on the bus.
        if (!VirtualBus::IsPlugged(*module)) {
            // The receive tick notices the module is gone, the clock moves on by the module's
            // restart delay so it is back on the bus, and the enumeration tick connects it again;
            // the link comes back only in this order.
            TestedDevice().USBRXTimerHandler();
            VirtualBus::AdvanceClockUs(VirtualModule::restartDelayUs);
            TestedDevice().USBEnumTimerHandler();
            QVERIFY(TestedDevice().IsConnected());
        }
        module->ClearReceived();
    }

    void catalogue_data()
    {
        QTest::addColumn<int>("entry");
        const char* names[] = {"restart", "stream", "enable",  "sleep",  "save",
                               "stop",    "home",   "buttons", "values", "name"};
        // Row i runs entry i, so names needs one entry for each Catalogue entry.
        for (int i = 0; i < int(Catalogue().size()); ++i)
            QTest::newRow(names[i]) << i;
    }

    void catalogue()
    {
        QFETCH(int, entry);
        const CatalogueEntry& expected = Catalogue()[entry];
        // Only log lines written after this point are compared, and there must be exactly one.
        const int logBefore = DeviceFixture::LogCount();
        expected.send();
        QCOMPARE(module->ReceivedCodes(), expected.codes);
        for (const auto& command : module->Received())
            QVERIFY(command.scrambled);
        if (expected.dataPosition >= 0)
            QCOMPARE(int(LastReceived().report[expected.dataPosition]), expected.dataValue);
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore), QStringList{expected.logLine});
    }

    void stepFrequency_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<quint32>("period");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("produced");
        // The rows fit a step clock of 4,800,000 Hz: period = 4800000 / |f| - 1, rounded down, and
        // produced = 4800000 / (period + 1). 70000 gives 67 and back 70588; 6000000 is beyond the
        // clock, so the period stays 0 and gives 4800000, signed by direction. Zero stops with
        // period 0xFFFFFFFF; direction is 1 for zero or positive, 0 for negative.
        QTest::newRow("stop") << 0 << quint32(0xFFFFFFFF) << 1 << 0;
        QTest::newRow("1000 forward") << 1000 << quint32(4799) << 1 << 1000;
        QTest::newRow("7 reverse") << -7 << quint32(685713) << 0 << -7;
        QTest::newRow("70000 is not exact") << 70000 << quint32(67) << 1 << 70588;
        QTest::newRow("beyond the clock") << -6000000 << quint32(0) << 0 << -4800000;
    }

    void stepFrequency()
    {
        QFETCH(int, frequency);
        QFETCH(quint32, period);
        QFETCH(int, direction);
        QFETCH(int, produced);
        QCOMPARE(TestedDevice().SetStepFrequency(frequency), produced);
        QCOMPARE(module->ReceivedCodes(), std::vector<int>{144});
        QCOMPARE(LE32At(LastReceived().report, 21), period);
        QCOMPARE(int(LastReceived().report[25]), direction);
    }

    void pwmSettings_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("dutyA");
        QTest::addColumn<int>("dutyB");
        QTest::addColumn<int>("periodMember");
        QTest::addColumn<int>("actual");
        QTest::addColumn<QVector<int>>("compare"); // A fwd, A rev, B fwd, B rev
        // The PWM rows fit a 480,000 Hz clock the same way: 20000 Hz gives 480000 / 20000 - 1 =
        // 23, and 7000 Hz gives 67, or 480000 / 68 = 7058 back. A positive duty goes in its
        // channel's forward compare byte, and a negative one goes as its magnitude in the reverse
        // byte, with the other byte 0.
        QTest::newRow("20 kHz") << 20000 << 50 << -30 << 23 << 20000 << QVector<int>{50, 0, 0, 30};
        QTest::newRow("7 kHz") << 7000 << -100 << 100 << 67 << 7058 << QVector<int>{0, 100, 100, 0};
        QTest::newRow("10 Hz, stopped") << 10 << 0 << 0 << 47999 << 10 << QVector<int>{0, 0, 0, 0};
    }

    void pwmSettings()
    {
        QFETCH(int, frequency);
        QFETCH(int, dutyA);
        QFETCH(int, dutyB);
        QFETCH(int, periodMember);
        QFETCH(int, actual);
        QFETCH(QVector<int>, compare);
        RecordEdits::PWM([&](PWMSettingsRecord& pwm) {
            pwm.Frequency = frequency;
            pwm.DutyA = dutyA;
            pwm.DutyB = dutyB;
        });
        TestedDevice().CalcPWMSettings();
        QCOMPARE(TestedDevice().PWM().Period, periodMember);
        QCOMPARE(TestedDevice().PWM().ActualFrequency, actual);
        QVERIFY(module->Received().empty()); // computing sends nothing

        TestedDevice().WritePWM();
        QCOMPARE(module->ReceivedCodes(), std::vector<int>{176});
        const auto& report = LastReceived().report;
        // The period written is the member CalcPWMSettings computed, at byte 21, and the four
        // compare bytes follow at 25 to 28.
        QCOMPARE(LE32At(report, 21), quint32(periodMember));
        QCOMPARE((QVector<int>{report[25], report[26], report[27], report[28]}), compare);
    }

    void setName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("five ASCII") << QString("Motor") << QByteArray("Motor");
        // Forty ASCII characters are cut to the first 32 bytes; below, 17 two-byte characters are
        // cut to 32 bytes, which is 16 whole characters.
        QTest::newRow("40 ASCII cut at 32") << QString(40, 'x') << QByteArray(32, 'x');
        const QString umlauts(17, QChar(0x00C4)); // 34 bytes in UTF-8
        QTest::newRow("UTF-8 cut at 32 bytes") << umlauts << umlauts.toUtf8().left(32);
    }

    void setName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        // Leave junk in the payload first: the name command clears it.
        TestedDevice().SetStepFrequency(-12345);
        module->ClearReceived();
        const int logBefore = DeviceFixture::LogCount();

        TestedDevice().SetDriverName(name);
        QCOMPARE(module->ReceivedCodes(), std::vector<int>{192});
        const auto& report = LastReceived().report;
        // Every byte from 3 through 63 is checked, the name's bytes first and then zeros, so any
        // byte left from the step frequency command would fail.
        for (int position = 3; position <= 63; ++position) {
            const int index = position - 3;
            const int expected = index < bytes.size() ? quint8(bytes[index]) : 0;
            QCOMPARE(int(report[position]), expected);
        }
        // The settings keep the name as given, even when the bytes sent were cut.
        QCOMPARE(TestedDevice().DriverSettings().DriverName, name);
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore),
                 QStringList{"Changing device custom name to: " + name});
    }

    void trajectoryPayload()
    {
        RecordEdits::Trajectory([](TrajectoryData& t) {
            t.TargetPosition = -2;
            t.MaxSpeed = 10000;
            t.MaxAccel = 2000;
            t.MaxDecel = 3000;
            t.EnableEndSwitch = true;
            t.NCTypeSwitch = false;
            t.AutoRunInvertDirection = true;
            t.BIN1Steps = -1000;
            t.BIN2Steps = 1000;
            t.RequestedSpeed = -70000;
        });
        RecordEdits::DriverSettings([&](DriverSettingsRecord& s) {
            s.BINxButtonsMode = false;
            s.AutoRunMode = true;
        });

        // Byte 3 and byte 37 carry the flags set above, as 0x02 and 0x05. The signed values sit
        // little-endian from byte 21, four bytes apart, with the flag byte at 37 before the steps
        // start at 41.
        TestedDevice().WriteTrajectory();
        QCOMPARE(module->ReceivedCodes(), std::vector<int>{177});
        const auto& report = LastReceived().report;
        QCOMPARE(int(report[3]), 0x02);
        QCOMPARE(qint32(LE32At(report, 21)), -2);
        QCOMPARE(LE32At(report, 25), quint32(10000));
        QCOMPARE(LE32At(report, 29), quint32(2000));
        QCOMPARE(LE32At(report, 33), quint32(3000));
        QCOMPARE(int(report[37]), 0x05);
        QCOMPARE(qint32(LE32At(report, 41)), -1000);
        QCOMPARE(qint32(LE32At(report, 45)), 1000);
        QCOMPARE(qint32(LE32At(report, 49)), -70000);
        // Auto-run is turned off again, since the device and its settings stay on for the
        // following tests.
        RecordEdits::DriverSettings([&](DriverSettingsRecord& s) { s.AutoRunMode = false; });
    }

    // The last test: with the module closed (still plugged) nothing is
    // written, and the routine still logs its line.
    void sendWhileNotConnectedWritesNothing()
    {
        TestedDevice().Shutdown();
        fixture->AttachLogger();
        const int logBefore = DeviceFixture::LogCount();
        TestedDevice().StopTrajectory();
        QVERIFY(module->Received().empty());
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore), QStringList{"Stop trajectory..."});
    }
};

ZORVEK_REGISTER_TEST(CommandsTest)
#include "tst_commands.moc"
