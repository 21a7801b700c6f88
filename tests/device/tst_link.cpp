/*
 * Drives the device object through connecting, streaming, unplugging and ignoring modules, using
 * virtual modules on a virtual bus and a fresh DeviceFixture for each test. The tests run the
 * enumeration tick (USBEnumTimerHandler) to find and open a module and the receive tick
 * (USBRXTimerHandler) to take in replies and real-time reports. Between ticks they advance the
 * virtual bus clock. Each outcome is checked three ways: the log lines, the command codes the
 * virtual module received, and the device's state and emitted signals. HandshakeLines gives the
 * log of a connection up to the driver-name request, which most tests compare against.
 */
#include "devicetestsupport.h"
#include "recordedits.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Converts the module's serial text to a QString so it can be spliced into expected log lines.
QString Serial(const VirtualModule& module)
{
    return QString::fromStdString(module.SerialText());
}

// The log lines of a connection, in order, up to the driver-name request. The serial goes into the
// found, connecting and connected lines. Tests append the stream line themselves because a
// bootloader-mode module never gets it.
QStringList HandshakeLines(const VirtualModule& module)
{
    const QString serial = Serial(module);
    return {
        "Zorvek88 device found. Serial: " + serial,
        "Trying to connect...",
        "Connecting to: Zorvek88 Serial: " + serial + "...",
        "Connected to: Zorvek88 Serial: " + serial,
        "RX timer started.",
        "Getting Zorvek device info...",
        "Getting Zorvek driver values...",
        "Getting Zorvek driver name...",
    };
}
} // namespace

// The link's lifecycle against virtual modules: finding, the handshake,
// the stream, unplugging, and the modules it must leave alone.
class LinkTest : public QObject
{
    Q_OBJECT

private:
    // Recreated before each test and released after it, so each test starts with a new fixture.
    std::unique_ptr<DeviceFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<DeviceFixture>(); }
    void cleanup() { fixture.reset(); }

    // With nothing plugged in, enumeration stays silent. Repeated ticks neither connect nor write
    // a line.
    void startWithoutModuleLogsNothing()
    {
        TestedDevice().USBEnumTimerHandler();
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(!TestedDevice().IsConnected());
        QVERIFY(DeviceFixture::LogLines().isEmpty());
    }

    void connectSequence()
    {
        // The spy is attached before connecting, so the signal sent on opening is counted along
        // with the one at the end of the exchange.
        QSignalSpy infoSpy(&TestedDevice(), &ZorvekDRV::newDriverInfoAvailable);
        VirtualModule& module = DeviceFixture::PlugAndConnect();

        QStringList expected = HandshakeLines(module);
        expected.append("Enabling real-time data stream.");
        QCOMPARE(DeviceFixture::LogLines(), expected);
        // The test fixes the exact sequence: 1 first, then 129, 136 and 193 each sent twice, and
        // 160 last.
        QCOMPARE(module.ReceivedCodes(), (std::vector<int>{1, 129, 129, 136, 136, 193, 193, 160}));
        // The request goes out plain (no key yet); everything after it is scrambled.
        QVERIFY(!module.Received().front().scrambled);
        QVERIFY(module.Received().back().scrambled);
        QVERIFY(TestedDevice().IsConnected());
        // The device takes over the key the module holds.
        QCOMPARE(TestedDevice().ScramblingKey(), module.Key());
        QCOMPARE(TestedDevice().DeviceInfo().SerialText, Serial(module));
        QVERIFY(TestedDevice().IsReceiving());
        QVERIFY(!TestedDevice().IsBusy());
        QCOMPARE(infoSpy.count(), 2); // on opening and at the end of the exchange
        QVERIFY(module.IsStreaming());
    }

    // The handshake replies are consumed first. The stored name is then cleared and requested
    // again, so the checked name can only come from the new replies.
    void nameAndStreamAreTakenIn()
    {
        VirtualModule::Config config;
        config.name = "Axis X";
        VirtualModule& module = DeviceFixture::PlugAndConnect(config);
        TestedDevice().USBRXTimerHandler(); // the replies of the handshake
        RecordEdits::DriverSettings([](DriverSettingsRecord& s) { s.DriverName.clear(); });
        // Sends the name request, which goes out twice.
        TestedDevice().GetDriverName();
        module.LiveValues().position = -2;
        module.LiveValues().mode = DriverMode::trajectory;
        // One 10-unit advance makes the module queue one real-time report with position -2 and
        // trajectory mode.
        VirtualBus::AdvanceClock(10);

        QSignalSpy rtSpy(&TestedDevice(), &ZorvekDRV::newRTDataAvailable);
        QSignalSpy valuesSpy(&TestedDevice(), &ZorvekDRV::newDriverValuesAvailable);
        // Log lines are compared from here on, leaving out the handshake.
        const int logBefore = DeviceFixture::LogCount();
        TestedDevice().USBRXTimerHandler();

        // Two name replies (193 goes twice), then the real-time report.
        QCOMPARE(valuesSpy.count(), 2);
        QCOMPARE(rtSpy.count(), 1);
        QCOMPARE(TestedDevice().DriverSettings().DriverName, QString("Axis X"));
        QCOMPARE(TestedDevice().RTData().CurrentPosition, -2);
        QCOMPARE(TestedDevice().RTData().DriverMode, int(DriverMode::trajectory));
        const QStringList oneName = {"Device HID read OK (64 bytes).", "Device name: Axis X"};
        // Each of the two name replies logs a read line and a name line, so the log gains four
        // lines.
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore), oneName + oneName);
    }

    // While one module is held, enumeration ticks neither open the second nor send anything to
    // either, and log nothing.
    void noSecondConnectionWhileOpen()
    {
        VirtualModule& module = DeviceFixture::PlugAndConnect();
        VirtualModule& second = VirtualBus::Plug();
        // Clears the handshake codes so any command sent during the ticks would show up.
        module.ClearReceived();
        const int logBefore = DeviceFixture::LogCount();
        for (int tick = 0; tick < 3; ++tick)
            TestedDevice().USBEnumTimerHandler();
        QVERIFY(DeviceFixture::LogLinesFrom(logBefore).isEmpty());
        QCOMPARE(VirtualBus::OpenHandles(module), 1);
        QCOMPARE(VirtualBus::OpenHandles(second), 0);
        QVERIFY(module.Received().empty());
        QVERIFY(second.Received().empty());
    }

    // Asking a module that is not there for its identity leaves the link
    // free: a values write hears "no module", not "busy".
    void deviceInfoWithoutModuleLeavesTheLinkFree()
    {
        QVERIFY(!TestedDevice().IsConnected());
        // A device-info request with no module must not leave the busy flag set.
        TestedDevice().GetDeviceInfo();
        QVERIFY(!TestedDevice().IsBusy());
        // Fills the settings for a write. The expected NoModule result shows the write was refused
        // for the missing module, not for a busy link.
        RecordEdits::DriverSettings([&](DriverSettingsRecord& s) {
            s.StepMode = 3;
            s.PredriverSpeed = 1;
            s.DecayMode = 5;
            s.I2CAddress = 0x10;
            s.ModbusConfig = 0;
        });
        QCOMPARE(TestedDevice().WriteDriverValues(SettingsLimits()),
                 ZorvekDRV::ValuesWrite::NoModule);
    }

    void unplugWhileStreamingAndReplug()
    {
        VirtualModule& module = DeviceFixture::PlugAndConnect();
        VirtualBus::AdvanceClock(40); // past the filter's warm-up
        TestedDevice().USBRXTimerHandler();
        // A voltage above 8.0 shows that a real report was read.
        QVERIFY(TestedDevice().RTData().Voltage > 8.0);
        const double filtered = TestedDevice().RTData().FilteredVoltage;
        // After the warm-up the filtered voltage equals the raw one. This gives a known value to
        // check is kept across the unplug.
        QCOMPARE(filtered, TestedDevice().RTData().Voltage);

        // The unplug is noticed by the next receive tick, whose failed read disconnects the
        // device.
        VirtualBus::Unplug(module);
        // The spies are created after the unplug, so they count only the disconnect's signals: one
        // of each.
        QSignalSpy infoSpy(&TestedDevice(), &ZorvekDRV::newDriverInfoAvailable);
        QSignalSpy rtSpy(&TestedDevice(), &ZorvekDRV::newRTDataAvailable);
        int logBefore = DeviceFixture::LogCount();
        TestedDevice().USBRXTimerHandler();
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore),
                 (QStringList{"HID read count < 0. Disconnecting device.",
                              "Disconnecting device...", "Zorvek device disconnected!"}));
        QVERIFY(!TestedDevice().IsConnected());
        QVERIFY(!TestedDevice().IsReceiving());
        // Disconnecting zeroes the key and the raw voltage but leaves the filtered voltage as it
        // was.
        QCOMPARE(TestedDevice().ScramblingKey(), 0u);
        QCOMPARE(TestedDevice().RTData().Voltage, 0.0);
        QCOMPARE(TestedDevice().RTData().FilteredVoltage, filtered); // kept
        QCOMPARE(infoSpy.count(), 1);
        QCOMPARE(rtSpy.count(), 1);

        TestedDevice().USBEnumTimerHandler(); // gone: nothing
        VirtualBus::Replug(module);
        logBefore = DeviceFixture::LogCount();
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(TestedDevice().IsConnected());
        // Only the first four lines are compared, from "found" through "Connected".
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore).mid(0, 4),
                 HandshakeLines(module).mid(0, 4));
    }

    // A module that never replies gets the device-info request four times. The handshake then logs
    // the error, skips the values and name requests, and still enables the stream with key 0.
    void silentModule()
    {
        VirtualModule::Config config;
        VirtualModule& module = VirtualBus::Plug(config);
        module.SetSilent(true);
        TestedDevice().USBEnumTimerHandler();

        QCOMPARE(module.ReceivedCodes(), (std::vector<int>{1, 1, 1, 1, 160}));
        const QStringList lines = DeviceFixture::LogLines();
        const int error = lines.indexOf("Error while getting Device info");
        // A positive index means the error is not the first line. Only the stream line may follow
        // it.
        QVERIFY(error > 0);
        QCOMPARE(lines.mid(error + 1), QStringList{"Enabling real-time data stream."});
        QVERIFY(!lines.contains("Getting Zorvek driver values..."));
        QVERIFY(TestedDevice().IsConnected());
        // With no device-info reply no key is taken, so the key stays 0.
        QCOMPARE(TestedDevice().ScramblingKey(), 0u);
        QVERIFY(TestedDevice().IsReceiving());
        QVERIFY(!TestedDevice().IsBusy());
    }

    // Once the key is set every send scrambles the output report in place;
    // a repeated device-info request must still reach the module as command 1.
    void deviceInfoRepeatedWithKeyAfterLostReply()
    {
        VirtualModule& module = DeviceFixture::PlugAndConnect();
        QVERIFY(TestedDevice().ScramblingKey() != 0);
        TestedDevice().USBRXTimerHandler(); // the replies of the handshake
        module.ClearReceived();
        // One lost reply makes the device resend command 1, so it appears twice before the rest of
        // the exchange.
        module.DropNextReplies(1);
        const int logBefore = DeviceFixture::LogCount();

        TestedDevice().GetDeviceInfo();
        QCOMPARE(module.ReceivedCodes(), (std::vector<int>{1, 1, 129, 129, 136, 136, 193, 193}));
        // The check covers the resent request as well, which also went out after the key was set.
        for (const auto& command : module.Received())
            QVERIFY(command.scrambled);
        // Repeating the request logs only the three "Getting" lines: no connecting lines and no
        // stream line.
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore),
                 (QStringList{"Getting Zorvek device info...", "Getting Zorvek driver values...",
                              "Getting Zorvek driver name..."}));
        QVERIFY(!TestedDevice().IsBusy());
    }

    // With the bootloader mode byte the handshake ends after the name requests. Neither 160 nor
    // the stream log line follows.
    void bootloaderModuleGetsNoStreamRequest()
    {
        VirtualModule::Config config;
        config.modeByte = ModuleIdentity::bootloaderModeByte;
        VirtualModule& module = DeviceFixture::PlugAndConnect(config);
        QCOMPARE(DeviceFixture::LogLines(), HandshakeLines(module));
        QCOMPARE(module.ReceivedCodes(), (std::vector<int>{1, 129, 129, 136, 136, 193, 193}));
        QVERIFY(TestedDevice().DeviceInfo().BootloaderMode);
        QVERIFY(TestedDevice().IsConnected());
    }

    // Reports that pile up while the event loop is blocked (an exchange, a
    // slow replot) are all taken in by the next tick, in order.
    void backlogIsTakenInByTheNextTick()
    {
        VirtualModule& module = DeviceFixture::PlugAndConnect();
        TestedDevice().USBRXTimerHandler(); // the name replies
        QList<int> positions;
        // The slot records each report's position as it is taken in, so the order can be checked.
        // It captures positions by reference, so it is disconnected before the test returns.
        QMetaObject::Connection watch =
            connect(&TestedDevice(), &ZorvekDRV::newRTDataAvailable,
                    [&] { positions.append(TestedDevice().RTData().CurrentPosition); });
        constexpr int backlog = 35;
        for (int i = 1; i <= backlog; ++i) {
            module.LiveValues().position = i;
            VirtualBus::AdvanceClock(10);
        }
        // Each 10-unit advance queued one report, 35 in all, none of them read yet.
        QCOMPARE(VirtualBus::PendingReports(module), backlog);

        TestedDevice().USBRXTimerHandler();
        QList<int> expected;
        for (int i = 1; i <= backlog; ++i)
            expected.append(i);
        QCOMPARE(positions, expected);
        QCOMPARE(VirtualBus::PendingReports(module), 0);

        // A later report is taken in by its own tick, and no report was dropped along the way.
        module.LiveValues().position = 99;
        VirtualBus::AdvanceClock(10);
        TestedDevice().USBRXTimerHandler();
        QCOMPARE(positions.size(), backlog + 1);
        QCOMPARE(positions.last(), 99);
        QCOMPARE(VirtualBus::PendingReports(module), 0);
        QCOMPARE(VirtualBus::DroppedReports(module), 0);
        disconnect(watch);
    }

    // A receive tick with no connection stops receiving and logs once, but leaves the busy flag
    // that was set here.
    void tickWithoutConnectionStopsTheTimer()
    {
        // Turns receiving on without a connection, so the tick has something to stop.
        TestedDevice().ResumeReceiving();
        TestedDevice().SetBusy(true);
        TestedDevice().USBRXTimerHandler();
        QVERIFY(!TestedDevice().IsReceiving());
        QCOMPARE(DeviceFixture::LogLines(),
                 QStringList{"Device disconection detected within RX handler. RX timer stopped."});
        QVERIFY(TestedDevice().IsBusy());
    }

    // A second running copy of the program holds the module: it is left
    // alone and named once; freed, it is not taken before its next try
    // (every 2 s, see tst_linkretries.cpp), and taken at once when it has
    // left the bus and come back.
    void moduleHeldByAnotherProgram()
    {
        VirtualModule& module = VirtualBus::Plug();
        // With the lock held, the attempt stops after the connecting line and logs the in-use line
        // instead of "Connected".
        VirtualBus::HoldLock(module, true);
        TestedDevice().USBEnumTimerHandler();
        const QString serial = Serial(module);
        QCOMPARE(DeviceFixture::LogLines(),
                 (QStringList{"Zorvek88 device found. Serial: " + serial, "Trying to connect...",
                              "Connecting to: Zorvek88 Serial: " + serial + "...",
                              "Module is in use by another program: " + serial}));
        QVERIFY(!TestedDevice().IsConnected());
        QCOMPARE(VirtualBus::OpenHandles(module), 0);
        QVERIFY(module.Received().empty());

        // After release, the next two ticks neither retry nor log, because the next try is not yet
        // due.
        VirtualBus::HoldLock(module, false);
        const int logBefore = DeviceFixture::LogCount();
        TestedDevice().USBEnumTimerHandler();
        TestedDevice().USBEnumTimerHandler();
        QCOMPARE(DeviceFixture::LogCount(), logBefore);

        // Unplugging and replugging makes the module count as newly found, so the next tick takes
        // it at once.
        VirtualBus::Unplug(module);
        TestedDevice().USBEnumTimerHandler();
        VirtualBus::Replug(module);
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(TestedDevice().IsConnected());
    }

    // Each row spoils one check: a missing manufacturer string, a different manufacturer, or a
    // different vendor id.
    void modulesThatDoNotMatchAreIgnored_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<bool>("hasManufacturer");
        QTest::newRow("no manufacturer string") << int(DeviceIds::vendorId) << QString() << false;
        QTest::newRow("other maker") << int(DeviceIds::vendorId) << QString("marlox") << true;
        QTest::newRow("other vendor id") << 0x1234 << QString("Marlox") << true;
    }

    void modulesThatDoNotMatchAreIgnored()
    {
        QFETCH(int, vendor);
        QFETCH(QString, manufacturer);
        QFETCH(bool, hasManufacturer);
        VirtualModule::Config config;
        config.vendorId = quint16(vendor);
        // A missing manufacturer is std::nullopt rather than an empty string, so the row can model
        // a module that reports none.
        config.manufacturer =
            hasManufacturer ? std::optional<std::string>(manufacturer.toStdString()) : std::nullopt;
        VirtualBus::Plug(config);
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(!TestedDevice().IsConnected());
        QVERIFY(DeviceFixture::LogLines().isEmpty());
    }
};

ZORVEK_REGISTER_TEST(LinkTest)
#include "tst_link.moc"
