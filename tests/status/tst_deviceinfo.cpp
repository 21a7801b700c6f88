/*
 * Checks how the main window shows a module: its title, the firmware pane and which widgets are
 * enabled, before, during and after a connection. Each test gets a fresh StatusFixture from init,
 * released in cleanup. One test plugs in a virtual module and then unplugs it. The data-driven
 * test builds a raw device-info reply byte by byte, decodes it with Buffer2DeviceInfo, then emits
 * newDriverInfoAvailable so the window reads the decoded record.
 */
#include "statustestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

#include <algorithm>

// The window title, the firmware pane and what is enabled, as modules come
// and go.
class DeviceInfoViewTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test so that a window's title, pane or enabled state cannot carry over
    // from one test to the next.
    std::unique_ptr<StatusFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<StatusFixture>(); }
    void cleanup() { fixture.reset(); }

    void nothingShownBeforeAConnection()
    {
        QCOMPARE(fixture->window->windowTitle(), QString("Zorvek88 1.22 - No device connected"));
        QVERIFY(fixture->Ui()->pteFWLog->toPlainText().isEmpty());
    }

    // Connected to a module and then unplugged: the title carries the
    // module's identity, and goes back when it leaves; the pane keeps the
    // last values.
    void connectAndUnplug()
    {
        VirtualModule::Config config;
        config.product = "Zorvek88 module";
        config.bootloaderVersionHigh = 0x01;
        config.bootloaderVersionLow = 0x02;
        config.appVersionHigh = 0x01;
        config.appVersionLow = 0x21;
        config.modeByte = 0x55;
        config.signature = ModuleIdentity::validSignature;
        VirtualModule& module = StatusFixture::PlugAndConnect(config);
        QVERIFY(TestedDevice().IsConnected());
        Ui::MainWindow* ui = fixture->Ui();

        // Each version pair of bytes prints as one hex word: high 0x01 and low 0x02 give "0x0102".
        // Mode byte 0x55 prints as "55", and a valid signature as "1".
        const QString title = "Zorvek88 1.22 - Zorvek88 module. Serial: " +
                              QString::fromStdString(module.SerialText()) +
                              "; BL: 0x0102, AP: 0x0121, 55, 1";
        QCOMPARE(fixture->window->windowTitle(), title);
        const QStringList pane{"BLver: 0x0102", "AP: 0x0121, FW OK", "Mode: 55", "Sig: 1"};
        QCOMPARE(StatusFixture::Lines(ui->pteFWLog), pane);
        // A module with current firmware, 0x0121 here, leaves the update group disabled.
        QVERIFY(!ui->gbFWUpdate->isEnabled());
        QVERIFY(ui->lcdTemperature->isEnabled());
        QVERIFY(ui->lcdVoltage->isEnabled());

        VirtualBus::Unplug(module);
        // Unplugging alone does not change the connection state; the receive timer handler has to
        // run before IsConnected turns false.
        TestedDevice().USBRXTimerHandler();
        QVERIFY(!TestedDevice().IsConnected());
        QCOMPARE(fixture->window->windowTitle(), QString("Zorvek88 1.22 - No device connected"));
        QVERIFY(!ui->lcdTemperature->isEnabled());
        QVERIFY(!ui->lcdVoltage->isEnabled());
        // The pane is not cleared on disconnect, so it must still match the lines shown while
        // connected.
        QCOMPARE(StatusFixture::Lines(ui->pteFWLog), pane);
    }

    void recordShown_data()
    {
        QTest::addColumn<int>("modeByte");
        QTest::addColumn<int>("appLow");
        QTest::addColumn<bool>("signatureValid");
        QTest::addColumn<QString>("titleEnd");
        QTest::addColumn<QStringList>("pane");
        QTest::addColumn<bool>("updateGroupEnabled");

        // Application low byte 0x10 gives "0x0110 - Update needed" with the update group enabled;
        // 0x21 in the next row gives "FW OK" with the group disabled.
        QTest::newRow("boot loader, old firmware, no signature")
            << 0xB0 << 0x10 << false << "; BL: 0x0103, AP: 0x0110, B0, 0"
            << QStringList{"BLver: 0x0103", "AP: 0x0110 - Update needed", "Mode: B0", "Sig: 0"}
            << true;
        QTest::newRow("application, current firmware")
            << 0x00 << 0x21 << true << "; BL: 0x0103, AP: 0x0121, 00, 1"
            << QStringList{"BLver: 0x0103", "AP: 0x0121, FW OK", "Mode: 00", "Sig: 1"} << false;
    }

    // The device-info exchange's record as the window shows it.
    void recordShown()
    {
        QFETCH(int, modeByte);
        QFETCH(int, appLow);
        QFETCH(bool, signatureValid);
        QFETCH(QString, titleEnd);
        QFETCH(QStringList, pane);
        QFETCH(bool, updateGroupEnabled);

        // A connected module; then a device-info reply of the row, with the
        // module's serial, is decoded and announced.
        const VirtualModule& module = StatusFixture::PlugAndConnect();
        QVERIFY(TestedDevice().IsConnected());
        unsigned char reply[InputReport::size] = {};
        reply[InputReport::replyType] = ReplyType::deviceInfo;
        reply[InputReport::infoBootloaderVersionHigh] = 0x01;
        reply[InputReport::infoBootloaderVersionLow] = 0x03;
        reply[InputReport::infoAppVersionHigh] = 0x01;
        reply[InputReport::infoAppVersionLow] = quint8(appLow);
        reply[InputReport::infoModeByte] = quint8(modeByte);
        const quint32 signature = signatureValid ? ModuleIdentity::validSignature : 0;
        // The signature is written big-endian: i = 0 stores bits 31..24 and i = 3 stores bits
        // 7..0.
        for (int i = 0; i < 4; ++i)
            reply[InputReport::infoSignature + i] = quint8(signature >> (24 - 8 * i));
        const ModuleScrambler::Serial serial = module.Serial();
        // The module's serial goes into the reply because decoding derives the scrambling key from
        // it, which the next check compares with the module's key.
        std::copy(serial.begin(), serial.end(), reply + InputReport::infoSerial);
        TestedDevice().Buffer2DeviceInfo(reply);
        QCOMPARE(TestedDevice().ScramblingKey(), quint32(module.Key()));
        // Starts the group in the opposite state, so the final check only passes if the window
        // itself set it.
        fixture->Ui()->gbFWUpdate->setEnabled(!updateGroupEnabled);
        // Decoding alone does not refresh the window; the title and pane follow only this signal.
        emit TestedDevice().newDriverInfoAvailable();

        QCOMPARE(fixture->window->windowTitle(), "Zorvek88 1.22 - Zorvek88. Serial: " +
                                                     QString::fromStdString(module.SerialText()) +
                                                     titleEnd);
        QCOMPARE(StatusFixture::Lines(fixture->Ui()->pteFWLog), pane);
        QCOMPARE(fixture->Ui()->gbFWUpdate->isEnabled(), updateGroupEnabled);
    }
};

ZORVEK_REGISTER_TEST(DeviceInfoViewTest)
#include "tst_deviceinfo.moc"
