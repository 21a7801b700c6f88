// The virtual bus and module as the application meets them: through the
// hidapi calls, with the bus clock stepped by hand.

#include "testregistry.h"

#include "device/reportlayout.h"
#include "device/reportscrambler.h"
#include "sim/virtualbus.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

using Written = std::array<std::uint8_t, 65>;

// 65 bytes: byte 0 is the report ID, 0 for every accepted write, and the command code sits at byte
// 2. All other bytes are zero.
Written CommandReport(std::uint8_t code)
{
    Written report{};
    report[2] = code;
    return report;
}

// The application's scrambling, written out here on its own so that the
// module's inverse is checked against the algorithm and not against itself.
// Key bytes k0..k3 from lowest to highest.
std::uint32_t TestKey(const std::array<std::uint8_t, 16>& serial)
{
    // The key is the XOR of the serial's four big-endian 32-bit words. The serial 10 11 12 13 20
    // 21 22 23 30 31 32 33 40 41 42 43 gives 0x40404040, and sixteen bytes of 0x11 give 0.
    std::uint32_t key = 0;
    for (int i = 0; i < 16; i += 4)
        key ^= std::uint32_t(serial[i]) << 24 | std::uint32_t(serial[i + 1]) << 16 |
               std::uint32_t(serial[i + 2]) << 8 | std::uint32_t(serial[i + 3]);
    return key;
}

Written TestScramble(Written plain, std::uint32_t key, std::uint8_t random)
{
    // With key 0 the report goes out unscrambled, with byte 64 zeroed; the "key 0: plain" row
    // expects the module to record it as not scrambled.
    if (key == 0) {
        plain[64] = 0;
        return plain;
    }
    Written out = plain;
    const std::uint8_t k[4] = {std::uint8_t(key), std::uint8_t(key >> 8), std::uint8_t(key >> 16),
                               std::uint8_t(key >> 24)};
    // The OR means the salt is never 0: random 0x00 gives 0x5A, and 0xA5 gives 0xFF, the two salts
    // the keyed rows are named after.
    const std::uint8_t s = random | 0x5A; // salt mask
    out[64] = s;
    // Byte 2, the command code, is masked by the salt, byte 3 by a key byte, and byte 4 by plain
    // byte 14. Byte 14 itself lies in the k3 band, so undoing byte 4 needs byte 14 recovered
    // first. Bytes 5 to 60 are masked in seven bands of 8.
    out[2] ^= s;
    out[3] ^= k[2] | 0x93; // key mask
    out[4] ^= plain[14];
    for (int i = 0; i < 8; ++i) {
        out[5 + i] ^= k[0];
        out[13 + i] ^= k[3];
        out[21 + i] ^= 0xC6; // band mask A
        out[29 + i] ^= k[2];
        out[37 + i] ^= k[1];
        out[45 + i] ^= 0x3D; // band mask B
        out[53 + i] ^= k[0];
    }
    // Byte 63 set stops the scrambling: the report is returned untouched, including any stale salt
    // at byte 64.
    if (plain[63] != 0)
        return plain; // cannot be undone: goes out plain, salt byte as it was
    out[63] = 0;
    // Byte 61 gains the salt and byte 62 loses it, both mod 256; with salt 0x5A, 0x80 becomes 0xDA
    // in byte 61 and 0x26 in byte 62.
    out[61] = std::uint8_t(out[61] + s);
    out[62] = std::uint8_t(out[62] - s);
    return out;
}

} // namespace

class VirtualBusTest : public QObject
{
    Q_OBJECT

    hid_device* Open(VirtualModule& module)
    {
        // Opens the module's virtual path in nonblocking mode, so hid_read returns 0 at once on an
        // empty queue; the tests rely on this to see that there is no report.
        hid_device* device = hid_open_path(VirtualBus::Path(module).c_str());
        if (device)
            hid_set_nonblocking(device, 1);
        return device;
    }

    static int Write(hid_device* device, const Written& report)
    {
        // Returns the number of bytes written, 65, or -1 on failure.
        return hid_write(device, report.data(), report.size());
    }

    static std::optional<ModuleReport> Read(hid_device* device)
    {
        unsigned char buffer[65] = {};
        // Any result other than 64 bytes, including 0 for an empty queue and -1 for a dead handle,
        // counts as no report.
        if (hid_read(device, buffer, sizeof buffer) != 64)
            return std::nullopt;
        ModuleReport report;
        std::memcpy(report.data(), buffer, report.size());
        return report;
    }

private slots:
    // With the manual clock, time moves only through AdvanceClock, so report counts and timestamps
    // are exact.
    void initTestCase() { VirtualBus::SetManualClock(true); }
    // Reset both before and after each test, so modules plugged by one test never reach the next.
    void init() { VirtualBus::Reset(); }
    void cleanup() { VirtualBus::Reset(); }

    void queueKeepsOldest63AndDropsNewest()
    {
        VirtualModule& module = VirtualBus::Plug();
        hid_device* first = Open(module);
        hid_device* second = Open(module);
        QCOMPARE(Write(first, CommandReport(Command::enableRTStream)), 65);
        const std::int64_t start = VirtualBus::NowUs();
        // AdvanceClock takes milliseconds: 1000 ms at one report every 10 ms makes 100 reports due
        // on each handle.
        VirtualBus::AdvanceClock(1000); // 100 reports due

        // A handle's queue keeps the 63 oldest reports, stamped start+10 ms to start+630 ms in
        // order; after them, reads return 0.
        for (int i = 1; i <= 63; ++i) {
            QVERIFY(Read(first));
            QCOMPARE(VirtualBus::LastRead()->producedUs, start + i * 10000);
        }
        unsigned char buffer[65];
        QCOMPARE(hid_read(first, buffer, 65), 0);
        // Each of the two handles dropped the 37 newest of its 100 reports, 74 for the module.
        QCOMPARE(VirtualBus::DroppedReports(module), 2 * 37);
        // Each handle has a queue of its own.
        QCOMPARE(VirtualBus::PendingReports(module), 63);
        // The second handle still holds its own 63 reports, starting with the first one.
        QVERIFY(Read(second));
        QCOMPARE(VirtualBus::LastRead()->producedUs, start + 10000);
        hid_close(first);
        hid_close(second);
    }

    void unplugFailsReadsAndWritesEmptyReadsZero()
    {
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        unsigned char buffer[65];
        // Before the stream is asked for, an open handle reads 0, not an error.
        QCOMPARE(hid_read(device, buffer, 65), 0);
        QCOMPARE(Write(device, CommandReport(Command::enableRTStream)), 65);
        // 30 ms puts 3 reports in the queue before the unplug.
        VirtualBus::AdvanceClock(30);

        VirtualBus::Unplug(module);
        QCOMPARE(hid_read(device, buffer, 65), -1); // pending reports are lost too
        QCOMPARE(Write(device, CommandReport(Command::getDeviceInfo)), -1);
        // Opening fails while the module is unplugged.
        QVERIFY(!hid_open_path(VirtualBus::Path(module).c_str()));

        // Replug makes the path openable again.
        VirtualBus::Replug(module);
        QCOMPARE(hid_read(device, buffer, 65), -1); // the old handle stays dead
        hid_close(device);
        hid_device* again = Open(module);
        QVERIFY(again);
        VirtualBus::AdvanceClock(100);
        QCOMPARE(hid_read(again, buffer, 65), 0); // no stream until asked again
        hid_close(again);
    }

    void enumerationListsOpenModulesWithTheirStrings()
    {
        VirtualModule& module = VirtualBus::Plug();
        // Three modules are plugged: one with its default strings, one without a manufacturer
        // string, and one with another vendor ID that the filtered enumeration must leave out.
        VirtualModule::Config anonymous;
        anonymous.manufacturer = std::nullopt;
        VirtualModule& other = VirtualBus::Plug(anonymous);
        VirtualModule::Config foreign;
        foreign.vendorId = 0x1234;
        VirtualBus::Plug(foreign);
        hid_device* device = Open(module);

        // Filtered by vendor and product, the list has exactly two entries in the order plugged.
        // The first carries its configured strings; the second has a null manufacturer and a
        // serial that differs from the first.
        hid_device_info* list = hid_enumerate(0x16C0, 0x05DF);
        QVERIFY(list && list->next && !list->next->next);
        QCOMPARE(QString(list->path), QString::fromStdString(VirtualBus::Path(module)));
        QCOMPARE(QString::fromWCharArray(list->manufacturer_string), QString("Marlox"));
        QCOMPARE(QString::fromWCharArray(list->product_string), QString("Zorvek88"));
        QCOMPARE(QString::fromWCharArray(list->serial_number),
                 QString::fromStdString(module.SerialText()));
        QCOMPARE(QString(list->next->path), QString::fromStdString(VirtualBus::Path(other)));
        QVERIFY(list->next->manufacturer_string == nullptr);
        QVERIFY(QString::fromWCharArray(list->serial_number) !=
                QString::fromWCharArray(list->next->serial_number));
        hid_free_enumeration(list);

        VirtualBus::Unplug(other);
        // 0, 0 lists every vendor. After the anonymous module is unplugged, the open module and
        // the foreign one remain, the open one first.
        list = hid_enumerate(0, 0);
        QVERIFY(list && list->next && !list->next->next); // the open one and the foreign one
        QCOMPARE(QString(list->path), QString::fromStdString(VirtualBus::Path(module)));
        hid_free_enumeration(list);
        hid_close(device);
    }

    void descramblesWhatTheApplicationSends_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<int>("random");
        QTest::addColumn<bool>("scrambled");
        const QByteArray keyed = QByteArray::fromHex("5a38380115ac0f7e2d4b6c9e00000421");
        // Sixteen equal bytes XOR to key 0, so this row goes out unscrambled with salt 0.
        QTest::newRow("key 0: plain") << QByteArray(16, '\x11') << 0x00 << false;
        QTest::newRow("key, salt 0x5A") << keyed << 0x00 << true;
        QTest::newRow("key, salt 0xFF") << keyed << 0xA5 << true;
        QTest::newRow("other key")
            << QByteArray::fromHex("c0ffee00deadbeef1234567800000001") << 0x37 << true;
    }

    void descramblesWhatTheApplicationSends()
    {
        QFETCH(QByteArray, serial);
        QFETCH(int, random);
        QFETCH(bool, scrambled);
        VirtualModule::Config config;
        config.serial.emplace();
        std::memcpy(config.serial->data(), serial.constData(), 16);
        VirtualModule& module = VirtualBus::Plug(config);
        hid_device* device = Open(module);

        Written plain{};
        // Fills bytes 2 to 62 with a pattern and leaves byte 63 at 0, so TestScramble does not
        // give up.
        for (int i = 2; i < 63; ++i)
            plain[i] = std::uint8_t(i * 37 + 11);
        plain[2] = Command::setDriverName;
        plain[64] = 0x77; // what an earlier send left there
        const Written sent = TestScramble(plain, TestKey(*config.serial), std::uint8_t(random));
        // sent[64] is the salt, nonzero exactly when a key was used.
        QCOMPARE(sent[64] != 0, scrambled);
        QCOMPARE(Write(device, sent), 65);

        QCOMPARE(int(module.Received().size()), 1);
        const VirtualModule::ReceivedCommand& got = module.Received().front();
        QCOMPARE(got.scrambled, scrambled);
        QCOMPARE(int(got.code), int(Command::setDriverName));
        // The module must return the first 64 bytes exactly as built; the stale byte 64 is not
        // part of the recovered report.
        for (int i = 0; i < 64; ++i)
            QCOMPARE(int(got.report[i]), int(plain[i]));
        hid_close(device);
    }

    void understandsTheApplicationsScrambler()
    {
        // The application's own scrambler and the module's inverse were
        // written apart; they must agree on every salt.
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        // Checks 16 salts, 0, 17, … 255. Each is encoded by the application's scrambler with the
        // module's key and checked after its own write.
        for (int random = 0; random < 256; random += 17) {
            Written plain{};
            for (int i = 2; i < 63; ++i)
                plain[i] = std::uint8_t(i * 13 + random);
            Written sent = plain;
            // Byte 63 stays 0 for every salt, so EncodeData succeeds.
            QVERIFY(ReportScrambler::EncodeData(sent.data(), module.Key(), std::uint8_t(random)));
            QCOMPARE(Write(device, sent), 65);
            const ModuleScrambler::Report& got = module.Received().back().report;
            // Received().back() records this write, so each salt is checked on its own.
            QVERIFY(std::equal(got.begin(), got.begin() + 64, plain.begin()));
        }
        hid_close(device);
    }

    void plainReportWithPosition63SetIsTakenAsPlain()
    {
        // The scrambler gives up on such a report and sends it as built,
        // with whatever salt an earlier send left at position 64.
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        Written plain = CommandReport(Command::getDriverName);
        plain[63] = 0x42;
        plain[64] = 0x5B;
        // TestScramble hands such a report back unchanged, so what goes out is the plain report,
        // stale 0x5B salt included.
        QCOMPARE(TestScramble(plain, module.Key(), 0x01), plain);
        QCOMPARE(Write(device, plain), 65);
        // Although byte 64 is nonzero, the module records the report as not scrambled and reads
        // getDriverName as its code.
        QVERIFY(!module.Received().back().scrambled);
        QCOMPARE(module.ReceivedCodes(), std::vector<int>{Command::getDriverName});
        QVERIFY(Read(device)); // and it is answered
        hid_close(device);
    }

    void deviceInfoReplyCarriesTheConfiguredModule()
    {
        VirtualModule::Config config;
        config.bootloaderVersionHigh = 0x02;
        config.bootloaderVersionLow = 0x07;
        config.appVersionHigh = 0x01;
        config.appVersionLow = 0x22;
        config.modeByte = 0xB0;
        config.signature = 0xBABE3DC2;
        config.serial = {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23,
                         0x30, 0x31, 0x32, 0x33, 0x40, 0x41, 0x42, 0x43};
        // The voltage and temperature codes appear in the reply big-endian, at bytes 8-9 and
        // 44-45.
        config.live.voltageCode = 0x01A8;
        config.live.temperatureCode = 0x0140;
        VirtualModule& module = VirtualBus::Plug(config);
        hid_device* device = Open(module);
        QCOMPARE(Write(device, CommandReport(Command::getDeviceInfo)), 65);

        const std::optional<ModuleReport> reply = Read(device);
        QVERIFY(reply);
        // The expected reply: type 0x01 at byte 15, versions at bytes 1 to 4, the mode byte at 5,
        // the voltage code at 8-9, the signature big-endian at 20-23, the raw serial at 24-39 and
        // the temperature code at 44-45. Every other byte is 0.
        ModuleReport expected{};
        expected[15] = 0x01;
        expected[1] = 0x02;
        expected[2] = 0x07;
        expected[3] = 0x01;
        expected[4] = 0x22;
        expected[5] = 0xB0;
        expected[8] = 0x01;
        expected[9] = 0xA8;
        const std::uint8_t signature[] = {0xBA, 0xBE, 0x3D, 0xC2};
        std::memcpy(&expected[20], signature, 4);
        std::memcpy(&expected[24], config.serial->data(), 16);
        expected[44] = 0x01;
        expected[45] = 0x40;
        QCOMPARE(*reply, expected);
        // The text gives the four serial words, each read big-endian, starting from the last four
        // bytes, so 40 41 42 43 comes first and 10 11 12 13 last.
        QCOMPARE(module.SerialText(), std::string("0x40414243-0x30313233-0x20212223-0x10111213"));
        hid_close(device);
    }

    void streamsEvery10msOfItsClock()
    {
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        QCOMPARE(Write(device, CommandReport(Command::enableRTStream)), 65);
        const std::int64_t start = VirtualBus::NowUs();
        // 9.999 ms is just short of the first report, due at 10 ms.
        VirtualBus::AdvanceClock(9.999);
        QVERIFY(!Read(device));

        // Brings the total to 100 ms: ten reports, each with type 0xA0 at byte 15 and stamped
        // every 10000 µs from the enable.
        VirtualBus::AdvanceClock(100 - 9.999);
        for (int i = 1; i <= 10; ++i) {
            const std::optional<ModuleReport> report = Read(device);
            QVERIFY(report);
            QCOMPARE(int((*report)[15]), 0xA0);
            QCOMPARE(VirtualBus::LastRead()->producedUs, start + i * 10000);
        }
        QVERIFY(!Read(device));
        // A second request does not start a second stream.
        QCOMPARE(Write(device, CommandReport(Command::enableRTStream)), 65);
        // 50 ms more gives 5 reports, not 10.
        VirtualBus::AdvanceClock(50);
        int count = 0;
        while (Read(device))
            ++count;
        QCOMPARE(count, 5);
        hid_close(device);
    }

    void switchingClocksKeepsTimeRunningOn()
    {
        // 5000 ms of manual time come first, so the switch to the real clock starts from a clock
        // that is already ahead.
        VirtualBus::AdvanceClock(5000);
        const std::int64_t manualNow = VirtualBus::NowUs();
        VirtualBus::SetManualClock(false);
        // AdvanceClock returns false while the real clock runs, and the time never goes back
        // across a switch.
        QVERIFY(!VirtualBus::AdvanceClock(10)); // only the manual clock is stepped
        QVERIFY(VirtualBus::NowUs() >= manualNow);
        VirtualBus::SetManualClock(true);
        const std::int64_t resumed = VirtualBus::NowUs();
        QVERIFY(resumed >= manualNow);
        QVERIFY(VirtualBus::AdvanceClock(10));
        // 10 ms on the manual clock is 10000 µs.
        QCOMPARE(VirtualBus::NowUs(), resumed + 10000);
    }

    void realTimeReportLayout()
    {
        VirtualModule& module = VirtualBus::Plug();
        VirtualModule::Live& live = module.LiveValues();
        live.SetVoltage(12.107);
        live.SetTemperature(40.0);
        // Position -2 and speed 70000 appear big-endian: FF FF FF FE at bytes 20-23 and 00 01 11
        // 70 at bytes 24-27.
        live.position = -2;
        live.speed = 70000;
        live.SetTickRate(200000);
        live.mode = 4;
        live.gainCode = 1;
        // The motor model reports the running current code once enabled.
        module.SetCurrentCodes(128, 30);
        live.faultFlags = 0x21;
        live.SetInput(0x40, true); // end switch
        hid_device* device = Open(module);

        Written enable = CommandReport(Command::enableDriver);
        // Byte 21 holds the enable flag of the enableDriver command: 1 enables the driver, 0
        // disables it.
        enable[21] = 1;
        QCOMPARE(Write(device, enable), 65);
        QCOMPARE(Write(device, CommandReport(Command::enableRTStream)), 65);
        VirtualBus::AdvanceClock(10);
        std::optional<ModuleReport> report = Read(device);
        QVERIFY(report);
        ModuleReport expected{};
        expected[15] = 0xA0;
        expected[6] = 0x42; // end switch, enable input
        expected[9] = 0xA8;
        expected[20] = expected[21] = expected[22] = 0xFF;
        expected[23] = 0xFE;
        expected[25] = 0x01;
        expected[26] = 0x11;
        expected[27] = 0x70;
        expected[44] = 0x01;
        expected[45] = 0x40;
        expected[46] = 2; // "Driver Active"
        expected[47] = 4;
        expected[48] = 1;
        // 128 is the running current code, reported because the driver is enabled and active.
        expected[49] = 128;
        expected[54] = 0x21;
        expected[56] = 0x10;
        expected[57] = 0x27;
        QCOMPARE(*report, expected);

        enable[21] = 0;
        QCOMPARE(Write(device, enable), 65);
        VirtualBus::AdvanceClock(10);
        report = Read(device);
        QVERIFY(report);
        // After disabling, only the end-switch bit 0x40 is left.
        QCOMPARE(int((*report)[6]), 0x40);
        QCOMPARE(int((*report)[46]), 1); // "Driver Disabled (Sleep)"
        hid_close(device);
    }

    void silentModuleAnswersNothingButRecords()
    {
        VirtualModule& module = VirtualBus::Plug();
        // A silent module records every command but sends nothing, not even the stream it was
        // asked for.
        module.SetSilent(true);
        hid_device* device = Open(module);
        for (std::uint8_t code :
             {Command::getDeviceInfo, Command::getDriverName, Command::enableRTStream})
            QCOMPARE(Write(device, CommandReport(code)), 65);
        VirtualBus::AdvanceClock(200);
        QVERIFY(!Read(device));
        // Codes are recorded in the order they were sent.
        QCOMPARE(module.ReceivedCodes(), (std::vector<int>{1, 193, 160}));

        module.SetSilent(false);
        VirtualBus::AdvanceClock(10);
        QVERIFY(Read(device)); // the stream was asked for all along
        hid_close(device);
    }

    void replyFaults()
    {
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        // DropNextReplies swallows the answer to the next request. CorruptNextReply lets the next
        // answer through with type 0xFE at byte 15. The third request is answered with the normal
        // device-info report.
        module.DropNextReplies();
        QCOMPARE(Write(device, CommandReport(Command::getDeviceInfo)), 65);
        QVERIFY(!Read(device));
        module.CorruptNextReply();
        QCOMPARE(Write(device, CommandReport(Command::getDeviceInfo)), 65);
        std::optional<ModuleReport> reply = Read(device);
        QVERIFY(reply);
        QCOMPARE(int((*reply)[15]), 0xFE);
        QCOMPARE(Write(device, CommandReport(Command::getDeviceInfo)), 65);
        reply = Read(device);
        QVERIFY(reply);
        QCOMPARE(*reply, module.DeviceInfoReport());
        hid_close(device);
    }

    void nameIsStoredAndReturned_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("short") << QByteArray("Axis-X") << QByteArray("Axis-X");
        QTest::newRow("utf-8") << QByteArray("Z\xc3\xbcrich") << QByteArray("Z\xc3\xbcrich");
        const QByteArray full(32, 'n');
        QTest::newRow("32 bytes") << full << full;
        // Longer names are cut to 32 bytes; UTF-8 bytes are stored as they are.
        QTest::newRow("beyond 32 bytes") << QByteArray(40, 'm') << QByteArray(32, 'm');
    }

    void nameIsStoredAndReturned()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, stored);
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        Written set = CommandReport(Command::setDriverName);
        // The payload starts at byte 3, right after the code. At most 40 bytes are copied, so byte
        // 63 stays 0 and the scrambling goes through, with salt 0x10 | 0x5A.
        std::memcpy(&set[3], payload.constData(), payload.size());
        // Sent scrambled, as after the device-info exchange.
        QCOMPARE(Write(device, TestScramble(set, TestKey(module.Serial()), 0x10)), 65);
        QVERIFY(!Read(device)); // no answer to the write
        QCOMPARE(QByteArray::fromStdString(module.Name()), stored);

        QCOMPARE(Write(device, CommandReport(Command::getDriverName)), 65);
        const std::optional<ModuleReport> reply = Read(device);
        QVERIFY(reply);
        QCOMPARE(int((*reply)[15]), 0xC0);
        // The name field is bytes 16 to 47, padded with zeros after the stored name.
        const QByteArray name(reinterpret_cast<const char*>(&(*reply)[16]), 32);
        QCOMPARE(name, stored + QByteArray(32 - stored.size(), '\0'));
        hid_close(device);
    }

    void lockHeldByAnotherProgram()
    {
        VirtualModule& module = VirtualBus::Plug();
        const std::string path = VirtualBus::Path(module);
        // lock_path reports 1 only while HoldLock marks the lock as held; a path with no module
        // gives 0.
        QCOMPARE(zorvek_virtual_lock_path(path.c_str()), 0);
        VirtualBus::HoldLock(module, true);
        QCOMPARE(zorvek_virtual_lock_path(path.c_str()), 1);
        hid_device* device = Open(module); // hidraw opens are not exclusive
        QVERIFY(device);
        hid_close(device);
        VirtualBus::HoldLock(module, false);
        QCOMPARE(zorvek_virtual_lock_path(path.c_str()), 0);
        QCOMPARE(zorvek_virtual_lock_path("virtual:99"), 0);
    }

    void openRefusedAsSet_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("permission");
        QTest::newRow("permission denied")
            << int(VirtualBus::OpenFailure::permissionDenied) << true;
        QTest::newRow("other") << int(VirtualBus::OpenFailure::other) << false;
    }

    void openRefusedAsSet()
    {
        QFETCH(int, failure);
        QFETCH(bool, permission);
        VirtualModule& module = VirtualBus::Plug();
        const std::string path = VirtualBus::Path(module);
        // A set open failure leaves the module listed but makes hid_open_path fail. Only
        // permissionDenied makes access_denied report 1, and clearing the failure brings it back
        // to 0.
        VirtualBus::SetOpenFailure(module, VirtualBus::OpenFailure(failure));
        hid_device_info* list = hid_enumerate(0, 0);
        QVERIFY(list); // still listed
        hid_free_enumeration(list);
        QVERIFY(!hid_open_path(path.c_str()));
        QVERIFY(hid_error(nullptr) != nullptr);
        QCOMPARE(zorvek_virtual_access_denied(path.c_str()), permission ? 1 : 0);
        // Both failed and successful opens count as attempts, so the later successful open brings
        // the count to 2.
        QCOMPARE(VirtualBus::OpenAttempts(module), 1);

        VirtualBus::SetOpenFailure(module, VirtualBus::OpenFailure::none);
        QCOMPARE(zorvek_virtual_access_denied(path.c_str()), 0);
        hid_device* device = hid_open_path(path.c_str());
        QVERIFY(device);
        QCOMPARE(VirtualBus::OpenAttempts(module), 2);
        hid_close(device);
        QCOMPARE(zorvek_virtual_access_denied("virtual:99"), 0);
    }

    void writesOtherThanReportId0And65BytesFail()
    {
        VirtualModule& module = VirtualBus::Plug();
        hid_device* device = Open(module);
        Written report = CommandReport(Command::getDeviceInfo);
        // A write of any length other than 65 fails, as does any report ID other than 0. Neither
        // reaches the module, and the handle's error string is set.
        QCOMPARE(hid_write(device, report.data(), 64), -1);
        report[0] = 1;
        QCOMPARE(Write(device, report), -1);
        QVERIFY(module.Received().empty());
        QVERIFY(hid_error(device) != nullptr);
        hid_close(device);
    }
};

ZORVEK_REGISTER_TEST(VirtualBusTest)
#include "tst_virtualbus.moc"
