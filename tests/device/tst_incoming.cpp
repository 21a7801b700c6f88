/*
 * Checks how ZorvekDRV decodes input reports from the module, each test on a device object of its
 * own. RTReport builds a real-time report with the values of a running module; a test changes
 * single fields, and Decode passes the bytes to Buffer2RTData. The tests cover supply voltage and
 * its 8 V limit, temperature smoothing and the five-entry filters, and when motor current counts.
 * They also cover status fields and input pins, the auto-run flag, name replies and device info,
 * which also resets the temperature smoothing.
 */
#include "device/zorvekdrv.h"
#include "testregistry.h"

#include <QTest>

#include <cstring>

namespace {
// A real-time report with the live values of a running module: 12.1 V,
// 40 degC, driver enabled, gain code 1, current code 128, no faults.
struct RTReport
{
    // Zeroed, so every field not set below reads 0.
    unsigned char bytes[InputReport::size] = {};

    RTReport()
    {
        bytes[InputReport::replyType] = ReplyType::rtData;
        // 168 scales to the 12.1 V of volts168. The temperature readings in these tests fit
        // degrees = raw / 8, so 320 is 40 degC.
        Set16(InputReport::rtSupplyVoltage, 168);
        Set16(InputReport::rtTemperature, 320);
        bytes[InputReport::rtInputPins] = InputReport::pinEnable;
        bytes[InputReport::rtGainCode] = 1;
        bytes[InputReport::rtCurrentCode] = 128;
    }

    // Big-endian, high byte first, so 320 is stored as 0x01 0x40.
    void Set16(int position, int value)
    {
        bytes[position] = quint8(value >> 8);
        bytes[position + 1] = quint8(value);
    }

    void Decode(ZorvekDRV& drv) const { drv.Buffer2RTData(bytes); }
};

// raw / 1024 × 3.3 × 49.2 / 2.2: 168 gives about 12.107 V and 110 about 7.93 V, under the 8 V
// limit where the rows expect PowerOK false.
const double volts168 = 168 / 1024.0 * 3.3 * 49.2 / 2.2; // 12.107...
} // namespace

// Decoding of what the module sends, on a device object of the test's own.
class IncomingTest : public QObject
{
    Q_OBJECT

private slots:
    void voltageAndPowerOk_data()
    {
        QTest::addColumn<int>("raw");
        QTest::addColumn<double>("volts");
        QTest::addColumn<bool>("powerOk");
        QTest::newRow("12.107 V") << 168 << volts168 << true;
        QTest::newRow("under 8 V") << 110 << 110 / 1024.0 * 3.3 * 49.2 / 2.2 << false;
        QTest::newRow("none") << 0 << 0.0 << false;
    }

    void voltageAndPowerOk()
    {
        QFETCH(int, raw);
        QFETCH(double, volts);
        QFETCH(bool, powerOk);
        ZorvekDRV drv;
        RTReport report;
        report.Set16(InputReport::rtSupplyVoltage, raw);
        report.Decode(drv);
        QVERIFY(qAbs(drv.RTData().Voltage - volts) < 1e-9);
        QCOMPARE(drv.RTData().PowerOK, powerOk);
    }

    // Temperature is smoothed report by report; the five-entry filter starts
    // from an empty history, so the first filtered voltages are pulled to 0.
    void smoothingAndFilterWarmUp()
    {
        ZorvekDRV drv;
        RTReport report;
        // Temperature halves its distance to 40 each report, starting from 0: 20, 30, 35, 37.5,
        // 38.75. The voltage filter holds five entries starting at 0, drops the smallest and
        // largest and averages three, so after two reports 0, 0, 0, V, V leave (0 + 0 + V) / 3.
        const double temperatures[] = {20.0, 30.0, 35.0, 37.5, 38.75};
        const double voltageShare[] = {0.0, 1.0 / 3, 2.0 / 3, 1.0, 1.0};
        for (int i = 0; i < 5; ++i) {
            report.Decode(drv);
            QCOMPARE(drv.RTData().Temperature, temperatures[i]);
            QVERIFY2(
                qAbs(drv.RTData().FilteredVoltage - volts168 * voltageShare[i]) < 1e-9,
                qPrintable(QString("report %1: %2").arg(i + 1).arg(drv.RTData().FilteredVoltage)));
        }
        // The filter drops the smallest and the largest of the last five.
        QCOMPARE(drv.RTData().FilteredTemperature, (30.0 + 35.0 + 37.5) / 3);
    }

    void motorCurrent_data()
    {
        QTest::addColumn<int>("pins");
        QTest::addColumn<int>("faults");
        QTest::addColumn<int>("rawVolts");
        QTest::addColumn<double>("amperes");
        // Running: current code 128 × 2.75 / 84.48 is about 4.17 A. Current reads 0 when a fault
        // bit is set, when the enable input is clear, or when raw 100 puts the supply at about 7.2
        // V.
        QTest::newRow("running") << int(InputReport::pinEnable) << 0 << 168 << 128 * 2.75 / 84.48;
        QTest::newRow("fault set") << int(InputReport::pinEnable) << 0x02 << 168 << 0.0;
        QTest::newRow("enable input clear") << int(InputReport::pinStep) << 0 << 168 << 0.0;
        QTest::newRow("under 8 V") << int(InputReport::pinEnable) << 0 << 100 << 0.0;
    }

    void motorCurrent()
    {
        QFETCH(int, pins);
        QFETCH(int, faults);
        QFETCH(int, rawVolts);
        QFETCH(double, amperes);
        ZorvekDRV drv;
        RTReport report;
        report.bytes[InputReport::rtInputPins] = quint8(pins);
        report.bytes[InputReport::rtFaultFlags] = quint8(faults);
        report.Set16(InputReport::rtSupplyVoltage, rawVolts);
        report.Decode(drv);
        QVERIFY(qAbs(drv.RTData().MotorCurrent - amperes) < 1e-9);
        // The fault flags come through unchanged in every row.
        QCOMPARE(drv.RTData().FaultFlags, faults);
    }

    void statusFieldsAndMotion()
    {
        ZorvekDRV drv;
        RTReport report;
        // 0x2710 is 10000 read little-endian, which the decoded tick rate shows as 200000, twenty
        // times as much.
        report.bytes[InputReport::rtTickRateLE] = 0x10;
        report.bytes[InputReport::rtTickRateLE + 1] = 0x27;
        // Position and speed are big-endian and signed: FF FF FF FE is -2, and 0x00011170 is
        // 70000.
        const unsigned char minusTwo[] = {0xFF, 0xFF, 0xFF, 0xFE};
        std::memcpy(report.bytes + InputReport::rtCurrentPosition, minusTwo, 4);
        const unsigned char speed[] = {0x00, 0x01, 0x11, 0x70}; // 70000
        std::memcpy(report.bytes + InputReport::rtCurrentSpeed, speed, 4);
        report.bytes[InputReport::rtDriverStatus] = 2;
        report.bytes[InputReport::rtDriverMode] = 4;
        report.bytes[InputReport::rtFaultFlags] = 0xC6; // bits 6, 7 are not faults
        // Every input pin is set except step, so all input flags but InpStep read true.
        report.bytes[InputReport::rtInputPins] = 0x7F & ~InputReport::pinStep;
        report.Decode(drv);

        QCOMPARE(drv.RTData().TickRate, 200000);
        QCOMPARE(drv.RTData().CurrentPosition, -2);
        QCOMPARE(drv.RTData().CurrentSpeed, 70000);
        QCOMPARE(drv.RTData().DriverStatus, 2);
        QCOMPARE(drv.RTData().DriverMode, 4);
        // Only the low six fault bits are kept: 0xC6 & 0x3F = 0x06.
        QCOMPARE(drv.RTData().FaultFlags, 0x06);
        QVERIFY(drv.RTData().InpBootloaderOverride && drv.RTData().InpSleep &&
                !drv.RTData().InpStep && drv.RTData().InpDir && drv.RTData().InpBIN1 &&
                drv.RTData().InpBIN2 && drv.RTData().InpEndSwitch && drv.RTData().DriverEnabled);
        // Mode 4 is not the auto-run mode, so the flag stays clear.
        QVERIFY(!drv.DriverSettings().AutoRunMode);
    }

    // Mode 6 sets the auto-run flag; no other mode clears it.
    void autoRunModeIsOnlySet()
    {
        ZorvekDRV drv;
        RTReport report;
        report.bytes[InputReport::rtDriverMode] = DriverMode::autoRun;
        report.Decode(drv);
        QVERIFY(drv.DriverSettings().AutoRunMode);
        report.bytes[InputReport::rtDriverMode] = DriverMode::trajectory;
        report.Decode(drv);
        QVERIFY(drv.DriverSettings().AutoRunMode);
    }

    void nameReply_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // A zero byte inside is skipped, not taken as the end; the control bytes 0x1F and 0x01
        // below are dropped too, and their literal is split so the hex escape stops.
        QTest::newRow("gap inside") << QByteArray("AB\0C", 4) << QString("ABC");
        QTest::newRow("control bytes skipped") << QByteArray("\x1F"
                                                             "X\x01Y",
                                                             4)
                                               << QString("XY");
        // A name filling all 32 bytes has no terminator and is still read in full.
        QTest::newRow("all 32 bytes") << QByteArray(32, 'n') << QString(32, 'n');
    }

    void nameReply()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        ZorvekDRV drv;
        unsigned char report[InputReport::size] = {};
        report[InputReport::replyType] = ReplyType::driverName;
        // A byte past the 32 name bytes is not part of the name.
        report[InputReport::nameFirst + InputReport::nameBytes] = 'Z';
        std::memcpy(report + InputReport::nameFirst, bytes.constData(), bytes.size());
        drv.Buffer2DriverName(report);
        QCOMPARE(drv.DriverSettings().DriverName, name);
    }

    void deviceInfo_data()
    {
        QTest::addColumn<int>("appHigh");
        QTest::addColumn<int>("appLow");
        QTest::addColumn<int>("mode");
        QTest::addColumn<quint32>("signature");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("bootloader");
        QTest::addColumn<bool>("signatureValid");
        // The rows expect version bytes 0x01 0x21 to count as current and 0x22 not to, mode 0xB0
        // to mean the boot loader, and 0xBABE3DC2 to pass as a signature where one more does not.
        QTest::newRow("current firmware")
            << 0x01 << 0x21 << 0x01 << 0xBABE3DC2u << true << false << true;
        QTest::newRow("newer minor")
            << 0x01 << 0x22 << 0x01 << 0xBABE3DC2u << false << false << true;
        QTest::newRow("boot loader, bad signature")
            << 0x01 << 0x21 << 0xB0 << 0xBABE3DC3u << true << true << false;
    }

    void deviceInfo()
    {
        QFETCH(int, appHigh);
        QFETCH(int, appLow);
        QFETCH(int, mode);
        QFETCH(quint32, signature);
        QFETCH(bool, current);
        QFETCH(bool, bootloader);
        QFETCH(bool, signatureValid);
        ZorvekDRV drv;
        unsigned char r[InputReport::size] = {};
        r[InputReport::replyType] = ReplyType::deviceInfo;
        r[1] = 0x01;
        r[2] = 0x03;
        r[3] = quint8(appHigh);
        r[4] = quint8(appLow);
        r[5] = quint8(mode);
        r[6] = 0x42;
        // The signature is stored big-endian at bytes 20 to 23.
        r[20] = quint8(signature >> 24);
        r[21] = quint8(signature >> 16);
        r[22] = quint8(signature >> 8);
        r[23] = quint8(signature);
        const unsigned char serial[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                          0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x01};
        // The serial text shows the 16 bytes as four big-endian words, the last word first. The
        // expected key 0xCCCCCCB5 equals those words XORed: 0x12345678 ^ 0x9ABCDEF0 = 0x88888888,
        // then ^ 0x0F1E2D3C = 0x8796A5B4, then ^ 0x4B5A6901 = 0xCCCCCCB5.
        std::memcpy(r + 24, serial, 16);
        r[44] = 0x01;
        // Bytes 44 and 45 hold 0x0140 = 320, which is 40 degC at raw / 8.
        r[45] = 0x40; // 40 degC
        // A real-time report at 24 degC, smoothed from 0 to 12 degC.
        unsigned char rt[InputReport::size] = {};
        rt[InputReport::replyType] = ReplyType::rtData;
        // 0xC0 = 192 is 24 degC; smoothing from the starting 0 gives half of it, 12.
        rt[InputReport::rtTemperature + 1] = 0xC0;
        drv.Buffer2RTData(rt);
        QCOMPARE(drv.RTData().Temperature, 12.0);
        drv.Buffer2DeviceInfo(r);

        QCOMPARE(drv.DeviceInfo().SerialText,
                 QString("0x4B5A6901-0x0F1E2D3C-0x9ABCDEF0-0x12345678"));
        QCOMPARE(drv.ScramblingKey(), quint32(0xCCCCCCB5));
        QCOMPARE(drv.DeviceInfo().FirmwareCurrent, current);
        QCOMPARE(drv.DeviceInfo().BootloaderMode, bootloader);
        QCOMPARE(drv.DeviceInfo().SignatureValid, signatureValid);
        QCOMPARE(drv.DeviceInfo().Signature, signature);
        QCOMPARE(int(drv.DeviceInfo().BootloaderVersionLow), 0x03);
        QCOMPARE(int(drv.DeviceInfo().Byte6), 0x42);
        QCOMPARE(drv.DeviceInfo().Temperature, 40.0);
        QCOMPARE(drv.RTData().Temperature, 40.0); // restarts the smoothing
    }
};

ZORVEK_REGISTER_TEST(IncomingTest)
#include "tst_incoming.moc"
