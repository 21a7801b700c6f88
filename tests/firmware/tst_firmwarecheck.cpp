/*
 * Checks the firmware check that runs after the device-info exchange, one table row per kind of
 * module. A row sets boot loader or application, signed or not, old minor version 0x19 or current
 * 0x21, and an answer of OK or Cancel. Each row first makes the link remember another module's
 * serial, then connects the row's module. It checks the question shown, where the question's text
 * falls in the log, the erase, write, signature and restart commands received, whether the module
 * left the bus, and which serial the link remembers. Updated modules are then restarted and
 * reconnected.
 */
#include "firmwaretestsupport.h"
#include "modalanswerer.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

namespace {
const QString mismatchTitle = "Device firmware mismatch detected.";
const QString corruptionTitle = "Device firmware corruption detected.";
const QString updateText = "Device firmware mismatch detected. Device FW version: 0x0119, update "
                           "version: 0x0121. Click OK to update FW.";
const QString restartText = "Device firmware mismatch detected. Device FW version: 0x0119, update "
                            "version: 0x0121. Click OK to restart device and update FW.";
const QString corruptionText = "Device firmware corruption detected. Click OK to update the FW.";
// The serial of some other module, remembered before the test's module connects.
const QString otherSerial = "0x01020304-0x05060708-0x090A0B0C-0x0D0E0F10";
// The same serial as the module stores it: the text shows its last group first.
const ModuleScrambler::Serial otherSerialBytes = {0x0D, 0x0E, 0x0F, 0x10, 0x09, 0x0A, 0x0B, 0x0C,
                                                  0x05, 0x06, 0x07, 0x08, 0x01, 0x02, 0x03, 0x04};

// Which serial the link remembers after a row: still the other module's, none at all, or the row's
// own module's.
enum class Remembered
{
    Unchanged,
    Emptied,
    ThisModule
};
} // namespace

Q_DECLARE_METATYPE(Remembered)

// What the firmware check does with each kind of module after the
// device-info exchange, answered with OK and with Cancel.
class FirmwareCheckTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FirmwareFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<FirmwareFixture>(); }
    void cleanup() { fixture.reset(); }

    void rows_data()
    {
        QTest::addColumn<bool>("bootloader");
        QTest::addColumn<bool>("signatureValid");
        QTest::addColumn<int>("versionMinor");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("title"); // empty: no question
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<Remembered>("remembered");

        const int ok = QDialogButtonBox::Ok;
        const int cancel = QDialogButtonBox::Cancel;
        const auto u = Remembered::Unchanged;
        // An old signed boot loader updates on OK and forgets the remembered serial. An unsigned
        // boot loader is asked about corruption whatever its version, and on OK it updates and
        // keeps the other serial. An old signed application only restarts on OK and becomes the
        // remembered module itself.
        QTest::newRow("boot loader, signed, current")
            << true << true << 0x21 << ok << QString() << QString() << false << false << u;
        QTest::newRow("boot loader, signed, old, OK")
            << true << true << 0x19 << ok << mismatchTitle << updateText << true << true
            << Remembered::Emptied;
        QTest::newRow("boot loader, signed, old, Cancel")
            << true << true << 0x19 << cancel << mismatchTitle << updateText << false << false << u;
        QTest::newRow("boot loader, unsigned, current, OK")
            << true << false << 0x21 << ok << corruptionTitle << corruptionText << true << true
            << u;
        QTest::newRow("boot loader, unsigned, old, Cancel")
            << true << false << 0x19 << cancel << corruptionTitle << corruptionText << false
            << false << u;
        QTest::newRow("application, unsigned, current")
            << false << false << 0x21 << ok << QString() << QString() << false << false << u;
        QTest::newRow("application, signed, old, OK")
            << false << true << 0x19 << ok << mismatchTitle << restartText << false << true
            << Remembered::ThisModule;
        QTest::newRow("application, signed, old, Cancel")
            << false << true << 0x19 << cancel << mismatchTitle << restartText << false << false
            << u;
    }

    // The operator agreed earlier to update another module: it restarted
    // into its boot loader and stays away.
    static void RememberOtherModule()
    {
        // The earlier OK comes from this function's own answerer, which is gone before the row's
        // answerer starts counting.
        ModalAnswerer agree(QDialogButtonBox::Ok);
        VirtualModule::Config config = FirmwareFixture::ModuleConfig(false, true, 0x19);
        config.serial = otherSerialBytes;
        VirtualModule& other = FirmwareFixture::PlugAndConnect(config);
        // Unplugging keeps the restarted module from coming back, so only its serial stays
        // remembered and the link is left disconnected.
        VirtualBus::Unplug(other);
        QCOMPARE(TestedDevice().RememberedSerial(), otherSerial);
        QVERIFY(!TestedDevice().IsConnected());
    }

    void rows()
    {
        QFETCH(bool, bootloader);
        QFETCH(bool, signatureValid);
        QFETCH(int, versionMinor);
        QFETCH(int, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, updated);
        QFETCH(bool, restarted);
        QFETCH(Remembered, remembered);

        // Starting from a remembered serial lets Unchanged and Emptied be told apart. The log
        // count marks where this row's lines begin.
        RememberOtherModule();
        const int logBefore = FirmwareFixture::LogCount();
        ModalAnswerer answerer(static_cast<QDialogButtonBox::StandardButton>(answer));
        VirtualModule& module = FirmwareFixture::PlugAndConnect(FirmwareFixture::ModuleConfig(
            bootloader, signatureValid, static_cast<quint8>(versionMinor)));
        // The link must have connected to the row's module, not waited for the remembered one.
        QVERIFY(TestedDevice().DeviceInfo().SerialText ==
                QString::fromStdString(module.SerialText()));

        // The question the operator saw, and its text in the log after the answer.
        QCOMPARE(answerer.seen().count, title.isEmpty() ? 0 : 1);
        QCOMPARE(answerer.seen().title, title);
        QCOMPARE(answerer.seen().text, text);
        const QStringList lines = FirmwareFixture::LogLinesFrom(logBefore);
        QCOMPARE(lines.contains(text), !text.isEmpty());
        if (!text.isEmpty())
            QVERIFY(lines.indexOf(text) < lines.indexOf("Getting Zorvek driver values..."));

        const std::vector<int> codes = module.ReceivedCodes();
        // A full update is 6 sector erases, 768 subsector writes and one signature write; a
        // restart is a single command.
        QCOMPARE(FirmwareFixture::Count(codes, Command::eraseSector), updated ? 6 : 0);
        QCOMPARE(FirmwareFixture::Count(codes, Command::writeSubsector), updated ? 768 : 0);
        QCOMPARE(FirmwareFixture::Count(codes, Command::writeSignature), updated ? 1 : 0);
        QCOMPARE(FirmwareFixture::Count(codes, Command::restartDevice), restarted ? 1 : 0);
        // A restarted module has left the bus, and the link has noticed.
        QCOMPARE(VirtualBus::IsPlugged(module), !restarted);
        QCOMPARE(TestedDevice().IsConnected(), !restarted);

        switch (remembered) {
        case Remembered::Unchanged:
            QCOMPARE(TestedDevice().RememberedSerial(), otherSerial);
            break;
        case Remembered::Emptied:
            QVERIFY(TestedDevice().RememberedSerial().isEmpty());
            break;
        case Remembered::ThisModule:
            QCOMPARE(TestedDevice().RememberedSerial(),
                     QString::fromStdString(module.SerialText()));
            break;
        }
        // After an update the module restarts from the boot loader into the application, which now
        // reports current firmware.
        if (updated) {
            FirmwareFixture::RestartAndReconnect();
            QVERIFY(!TestedDevice().DeviceInfo().BootloaderMode);
            QVERIFY(TestedDevice().DeviceInfo().FirmwareCurrent);
        }
    }
};

ZORVEK_REGISTER_TEST(FirmwareCheckTest)
#include "tst_firmwarecheck.moc"
