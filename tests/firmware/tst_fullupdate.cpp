/*
 * Runs the full firmware update against a virtual module and checks three things: what the module
 * received, in order and byte by byte; what the log shows; and how progress is announced. Most
 * tests plug a signed boot-loader module at the current version, clear its received commands and
 * note the log length, so the checks see only the update. The update erases sectors 7 down to 2
 * and writes the image in 32-byte pieces. It then reads six sector checksums, and only when all of
 * them match does it write the signature and restart the module. The fault cases corrupt, drop or
 * misdirect checksum replies, or unplug the module during the upload.
 */
#include "firmwaretestsupport.h"
#include "modalanswerer.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Image offset of the first piece written, sector 2 subsector 0.
constexpr int firstOffset = 8192;
// Offset of the last 32-byte piece, sector 7 subsector 127: 8192 + 767 × 32 = 32736.
constexpr int lastOffset = 32736;
// Six sectors of 128 subsectors each: 6 × 128 = 768 writes, the same count as the progress values
// 256 to 1023.
constexpr int writes = 768;

// Log lines of an update up to its checksum lines, which differ by fault and so are passed in.
QStringList UpdateLines(const QStringList& checksumLines)
{
    QStringList lines{"Starting full update...", "Erasing sectors...", "Erasing done!",
                      "Uploading new FW...",     "Uploading OK.",      "Reading CRCs..."};
    lines += checksumLines;
    return lines;
}

QStringList AllChecksumsOk()
{
    QStringList lines;
    // One line for each sector read, 2 to 7, in that order.
    for (int sector = 2; sector <= 7; ++sector)
        lines.append(QString("CRC %1 is OK.").arg(sector));
    return lines;
}

const QString failedLine =
    "Device disconnected during CRC check or CRC(s) failed. Please reconnect device.";

QByteArray Payload(const VirtualModule::ReceivedCommand& command, int first, int count)
{
    // Copies count bytes of the report, starting at byte first.
    return QByteArray(reinterpret_cast<const char*>(command.report.data()) + first, count);
}

QByteArray ImageBytes(int offset, int count)
{
    return FirmwareImage::Data().mid(offset, count);
}

// A signed module in its boot loader that already runs the current
// version: connecting asks nothing, so the update starts only when called.
VirtualModule& ConnectQuietBootloader()
{
    return FirmwareFixture::PlugAndConnect(
        FirmwareFixture::ModuleConfig(true, true, ModuleIdentity::firmwareVersionMinor));
}
} // namespace

// The full update as the module and the log see it.
class FullUpdateTest : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so each test starts from an empty bus.
    std::unique_ptr<FirmwareFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<FirmwareFixture>(); }
    void cleanup() { fixture.reset(); }

    // Application firmware 0x0119: one question, a restart into the boot
    // loader, the update there without a second question, and the module
    // back in its application at 0x0121.
    void outdatedModuleOverTwoConnections()
    {
        ModalAnswerer answerer(QDialogButtonBox::Ok);
        VirtualModule& module =
            FirmwareFixture::PlugAndConnect(FirmwareFixture::ModuleConfig(false, true, 0x19));
        // The outdated application asks once, and Ok sends it into its boot loader, which takes it
        // off the bus.
        QCOMPARE(answerer.seen().count, 1);
        // The serial is kept across the restart.
        QCOMPARE(TestedDevice().RememberedSerial(), QString::fromStdString(module.SerialText()));
        QVERIFY(!VirtualBus::IsPlugged(module));
        QVERIFY(!TestedDevice().IsConnected());

        const int before = FirmwareFixture::LogLines().size();
        FirmwareFixture::RestartAndReconnect();
        QVERIFY(TestedDevice().DeviceInfo().BootloaderMode);
        QVERIFY(TestedDevice().DeviceInfo().SignatureValid);
        // The count is still one, because the update in the boot loader runs without asking.
        QCOMPARE(answerer.seen().count, 1);
        // The remembered serial is cleared once the update is done.
        QVERIFY(TestedDevice().RememberedSerial().isEmpty());
        const QStringList lines = FirmwareFixture::LogLinesFrom(before);
        QVERIFY(lines.contains("All CRCs OK."));
        QVERIFY(lines.contains("Writing signature."));

        FirmwareFixture::RestartAndReconnect();
        QVERIFY(TestedDevice().IsConnected());
        QVERIFY(!TestedDevice().DeviceInfo().BootloaderMode);
        QCOMPARE(TestedDevice().DeviceInfo().AppVersionHigh, quint8(0x01));
        QCOMPARE(TestedDevice().DeviceInfo().AppVersionLow, quint8(0x21));
        QVERIFY(TestedDevice().DeviceInfo().FirmwareCurrent);
        QCOMPARE(answerer.seen().count, 1);
        QVERIFY(module.IsStreaming());
    }

    void reportSequenceAndProgress()
    {
        VirtualModule& module = ConnectQuietBootloader();
        // Copied before the update, so the check below can show that the bytes under firstOffset
        // stay as they were.
        const VirtualFlash::Bytes flashBefore = module.Flash().Data();
        module.ClearReceived();
        const int before = FirmwareFixture::LogLines().size();

        // Each progress value must name the report that is about to go out.
        QList<int> progress;
        // Stays true only while each progress value arrives when exactly 6 plus the number of
        // earlier values commands have reached the module; the first value, 256, must come after
        // the six erases and before any write.
        bool announcedBeforeSend = true;
        QObject context;
        QObject::connect(
            &TestedDevice(), &ZorvekDRV::newFWProgressValueAvailable, &context, [&](int value) {
                progress.append(value);
                const auto& received = module.Received();
                const int sent = static_cast<int>(received.size());
                // Six erases, then one write per earlier value.
                announcedBeforeSend = announcedBeforeSend && sent == 6 + progress.size() - 1;
            });
        FirmwareUpdater(TestedDevice()).FullUpdate();

        QCOMPARE(FirmwareFixture::LogLinesFrom(before), UpdateLines(AllChecksumsOk())
                                                            << "All CRCs OK."
                                                            << "Writing signature."
                                                            << "Restarting device...");
        // The receive loop is off again once FullUpdate returns.
        QVERIFY(!TestedDevice().IsReceiving());

        // Erase 7 down to 2, the writes, six checksum reads, signature, restart.
        const auto& received = module.Received();
        // 6 erases + 768 writes + 6 checksum reads + signature + restart = 782 commands.
        QCOMPARE(int(received.size()), 6 + writes + 6 + 2);
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(int(received[i].code), int(Command::eraseSector));
            // Erases run downwards, so the i-th one names sector 7 − i.
            QCOMPARE(int(received[i].report[OutputReport::blSector]), 7 - i);
        }
        for (int i = 0; i < writes; ++i)
            QCOMPARE(int(received[6 + i].code), int(Command::writeSubsector));
        for (int i = 0; i < 6; ++i) {
            const auto& read = received[6 + writes + i];
            QCOMPARE(int(read.code), int(Command::readSectorChecksum));
            QCOMPARE(int(read.report[OutputReport::blSector]), 2 + i);
        }
        const auto& signature = received[received.size() - 2];
        QCOMPARE(int(signature.code), int(Command::writeSignature));
        QCOMPARE(Payload(signature, OutputReport::blSignature, 4), QByteArray("\xBA\xBE\x3D\xC2"));
        QCOMPARE(int(received.back().code), int(Command::restartDevice));

        // The first and the last piece of the image.
        const auto& first = received[6];
        QCOMPARE(int(first.report[OutputReport::blSector]), 2);
        QCOMPARE(int(first.report[OutputReport::blSubsector]), 0);
        // The first write carries the image's 32 bytes at offset 8192.
        QCOMPARE(Payload(first, OutputReport::blData, 32), ImageBytes(firstOffset, 32));
        const auto& last = received[6 + writes - 1];
        QCOMPARE(int(last.report[OutputReport::blSector]), 7);
        QCOMPARE(int(last.report[OutputReport::blSubsector]), 127);
        QCOMPARE(Payload(last, OutputReport::blData, 32), ImageBytes(lastOffset, 32));

        QCOMPARE(progress.size(), writes);
        for (int i = 0; i < writes; ++i)
            QCOMPARE(progress[i], 256 + i);
        QVERIFY(announcedBeforeSend);

        // The module holds the image; its own sectors 0 and 1 are untouched.
        const VirtualFlash::Bytes& flash = module.Flash().Data();
        // From firstOffset to the end of flash, the module must hold the image byte for byte.
        QVERIFY(std::equal(flash.begin() + firstOffset, flash.end(),
                           FirmwareFixture::Image() + firstOffset));
        QVERIFY(std::equal(flash.begin(), flash.begin() + firstOffset, flashBefore.begin()));
    }

    // Faults on the module's side: the signature is written only when all
    // six checksums arrive and match.
    void verification_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QStringList>("checksumLines");
        QTest::addColumn<bool>("signs");

        QStringList corrupted = AllChecksumsOk();
        // Index 2 holds sector 4's line, since the list starts at sector 2.
        corrupted[4 - 2] = "CRC 4 is NOK.";
        QStringList firstMissing = AllChecksumsOk();
        // Drops sector 2's line, because the first reply is the one lost.
        firstMissing.removeFirst();
        // The columns are the fault number for the switch in verification, the checksum lines
        // expected in the log, and whether the signature gets written.
        QTest::newRow("corrupted subsector") << 0 << corrupted << false;
        QTest::newRow("checksum reply lost") << 1 << firstMissing << false;
        QTest::newRow("reply for another sector") << 2 << firstMissing << false;
        // A reply for a wrong sector followed by the right one still passes all six checks.
        QTest::newRow("another sector, then the right one") << 3 << AllChecksumsOk() << true;
    }

    void verification()
    {
        QFETCH(int, fault);
        QFETCH(QStringList, checksumLines);
        QFETCH(bool, signs);

        VirtualModule& module = ConnectQuietBootloader();
        switch (fault) {
        case 0:
            module.CorruptSubsector(4, 77);
            break;
        case 1:
            module.DropChecksumReplies();
            break;
        case 2:
            module.MisdirectChecksumReply(false);
            break;
        case 3:
            module.MisdirectChecksumReply(true);
            break;
        }
        module.ClearReceived();
        const int before = FirmwareFixture::LogLines().size();
        FirmwareUpdater(TestedDevice()).FullUpdate();

        QStringList expected = UpdateLines(checksumLines);
        if (signs)
            expected << "All CRCs OK."
                     << "Writing signature."
                     << "Restarting device...";
        else
            expected << failedLine;
        // Only the leading lines are compared, because further lines may follow them.
        QCOMPARE(FirmwareFixture::LogLinesFrom(before).mid(0, expected.size()), expected);

        const std::vector<int> codes = module.ReceivedCodes();
        // All six reads go out even when a reply is lost or names another sector.
        QCOMPARE(FirmwareFixture::Count(codes, Command::readSectorChecksum), 6);
        QCOMPARE(FirmwareFixture::Count(codes, Command::writeSignature), signs ? 1 : 0);
        QCOMPARE(FirmwareFixture::Count(codes, Command::restartDevice), signs ? 1 : 0);
        QCOMPARE(module.Configuration().signature == ModuleIdentity::validSignature, signs);
        // Unsigned, the module stays connected in its boot loader and asks
        // for the update again after a restart.
        QCOMPARE(VirtualBus::IsPlugged(module), !signs);
        if (!signs) {
            // Cancel answers the question the unsigned boot loader raises after the restart; its
            // title is checked below.
            ModalAnswerer answerer(QDialogButtonBox::Cancel);
            TestedDevice().RestartDevice();
            FirmwareFixture::RestartAndReconnect();
            QVERIFY(TestedDevice().DeviceInfo().BootloaderMode);
            QCOMPARE(answerer.seen().title, QString("Device firmware corruption detected."));
        }
    }

    void unplugDuringUpload()
    {
        VirtualModule& module = ConnectQuietBootloader();
        // The module leaves the bus after its 100th write, partway through the 768.
        module.UnplugAfterWrites(100);
        module.ClearReceived();
        const int before = FirmwareFixture::LogLines().size();
        FirmwareUpdater(TestedDevice()).FullUpdate();

        QCOMPARE(FirmwareFixture::LogLinesFrom(before),
                 QStringList({"Starting full update...", "Erasing sectors...", "Erasing done!",
                              "Uploading new FW...", "Disconnecting device...",
                              "Zorvek device disconnected!",
                              "Device disconnected during upload. Please reconnect device."}));
        const std::vector<int> codes = module.ReceivedCodes();
        QCOMPARE(FirmwareFixture::Count(codes, Command::writeSubsector), 100);
        // The update stops in the upload, so no checksum read and no signature follow.
        QCOMPARE(FirmwareFixture::Count(codes, Command::readSectorChecksum), 0);
        QCOMPARE(FirmwareFixture::Count(codes, Command::writeSignature), 0);
        QVERIFY(!TestedDevice().IsConnected());
    }

    void withoutModule()
    {
        // With no module plugged, erasing fails first and no progress value is ever sent.
        QSignalSpy progress(&TestedDevice(), &ZorvekDRV::newFWProgressValueAvailable);
        FirmwareUpdater(TestedDevice()).FullUpdate();
        QCOMPARE(FirmwareFixture::LogLines(),
                 QStringList({"Starting full update...", "Erasing sectors...",
                              "Device disconnected during erase. Please reconnect device."}));
        QCOMPARE(progress.count(), 0);
    }
};

ZORVEK_REGISTER_TEST(FullUpdateTest)
#include "tst_fullupdate.moc"
