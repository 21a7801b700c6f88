/*
 * Checks FirmwareUpdater::CalculateCRC, which takes a sector number and the start of a whole
 * image, against known sector contents. It also checks the firmware image the program carries: its
 * size, its header magic and its version. A last test checks that no two 32-byte pieces of the
 * image are alike, so that misplaced data changes a checksum.
 */
#include "firmware/imagelayout.h"
#include "firmwaretestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QSet>
#include <QTest>

#include <cstring>

// The sector checksum and the image this program carries.
class ChecksumTest : public QObject
{
    Q_OBJECT

private slots:
    void knownSectors_data()
    {
        QTest::addColumn<QByteArray>("sector");
        QTest::addColumn<quint32>("checksum");
        const int size = ModuleFlash::sectorBytes;
        QByteArray firstByteOne(size, '\0');
        firstByteOne[0] = 0x01;
        QTest::newRow("all 0x00") << QByteArray(size, '\0') << quint32(0x00000000);
        QTest::newRow("all 0xFF") << QByteArray(size, '\xFF') << quint32(0xA0000280);
        QTest::newRow("first byte 0x01") << firstByteOne << quint32(0x20000882);
    }

    // The same sector checks out the same wherever it lies in the image.
    void knownSectors()
    {
        QFETCH(QByteArray, sector);
        QFETCH(quint32, checksum);
        // The rest of the image is 0x5A, and the same sector is copied in turn to the first, a
        // middle and the last sector at s * sectorBytes. The result must not change, so the sum
        // depends only on the sector's own bytes.
        QByteArray image(ModuleFlash::imageBytes, '\x5A');
        ZorvekDRV device;
        for (int s : {0, 5, ModuleFlash::lastSector}) {
            image.replace(s * ModuleFlash::sectorBytes, sector.size(), sector);
            const auto* flash = reinterpret_cast<const unsigned char*>(image.constData());
            QCOMPARE(FirmwareUpdater(device).CalculateCRC(s, flash), checksum);
        }
    }

    void carriedImageHasItsSizeHeaderAndVersion()
    {
        const QByteArray& image = FirmwareImage::Data();
        QCOMPARE(image.size(), ModuleFlash::imageBytes);
        const QByteArray header = image.mid(ImageHeader::offset, ImageHeader::bytes);
        QCOMPARE(header.left(ImageHeader::magicBytes), QByteArray(ImageHeader::magic));
        QCOMPARE(quint8(header[ImageHeader::versionMajor]), ModuleIdentity::firmwareVersionMajor);
        QCOMPARE(quint8(header[ImageHeader::versionMinor]), ModuleIdentity::firmwareVersionMinor);
    }

    // Every 32-byte piece differs from every other, so a piece written to
    // the wrong place changes its sector's checksum.
    void carriedImageDiffersInEverySubsector()
    {
        const QByteArray& image = FirmwareImage::Data();
        const int piece = OutputReport::blDataBytes;
        QSet<QByteArray> pieces;
        // With no duplicate pieces, the set holds exactly imageBytes / piece entries.
        for (int offset = 0; offset < image.size(); offset += piece)
            pieces.insert(image.mid(offset, piece));
        QCOMPARE(pieces.size(), ModuleFlash::imageBytes / piece);

        QByteArray swapped = image;
        const int sector3 = 3 * ModuleFlash::sectorBytes;
        // Swapping the first two pieces of sector 3 keeps the sector's bytes but changes their
        // order, and the checksum must still change.
        swapped.replace(sector3, piece, image.mid(sector3 + piece, piece));
        swapped.replace(sector3 + piece, piece, image.mid(sector3, piece));
        ZorvekDRV device;
        FirmwareUpdater updater(device);
        QVERIFY(updater.CalculateCRC(3, FirmwareFixture::Image()) !=
                updater.CalculateCRC(3, reinterpret_cast<const unsigned char*>(swapped.data())));
    }
};

ZORVEK_REGISTER_TEST(ChecksumTest)
#include "tst_checksum.moc"
