/*
 * Checks which bytes ZorvekDRV sends for a driver name, each case on a device object of its own.
 * TakeNameReply feeds a built name reply so the object holds the module's bytes. DriverNameBytes
 * must then give those bytes back when the name is unchanged and the UTF-8 form otherwise, and
 * SetDriverName must keep what it sent so the next write of the same name matches. The second test
 * feeds a read-back through ValuesNotTaken to see whether the name sent counts as taken.
 */
#include "control/writtenvalues.h"
#include "device/incomingreports.h"
#include "device/zorvekdrv.h"
#include "testregistry.h"

#include <QTest>

#include <cstring>

namespace {
// A name reply carrying bytes at the name's positions.
void TakeNameReply(ZorvekDRV& drv, const QByteArray& bytes)
{
    // A zeroed report, so name bytes not copied stay 0; input longer than nameBytes is cut.
    unsigned char report[InputReport::size] = {};
    report[InputReport::replyType] = ReplyType::driverName;
    std::memcpy(report + InputReport::nameFirst, bytes.constData(),
                size_t(qMin(bytes.size(), int(InputReport::nameBytes))));
    drv.Buffer2DriverName(report);
}

QByteArray Padded(const QByteArray& bytes)
{
    // Pads with zero bytes to the full name length; expects bytes no longer than nameBytes.
    return bytes + QByteArray(InputReport::nameBytes - bytes.size(), '\0');
}

QString Latin1(const char* text)
{
    // One character per byte, which is how the name reply shows a name.
    return QString::fromLatin1(text);
}
} // namespace

// The name goes back to the module as the module holds it unless the
// operator changed it: the name reply shows each byte as one character, so
// its UTF-8 form would not be the module's bytes.
class DriverNameTest : public QObject
{
    Q_OBJECT

private slots:
    void nameGoesBackAsTheModuleHoldsIt_data()
    {
        QTest::addColumn<QByteArray>("held"); // the last name reply; empty: none came
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        // Split into two literals so the d is not read as part of the \xbc hex escape.
        const QByteArray sued = "S\xc3\xbc"
                                "d";
        QTest::newRow("unchanged, non-ASCII") << sued
                                              << Latin1("S\xc3\xbc"
                                                        "d")
                                              << Padded(sued);
        QTest::newRow("unchanged, ASCII") << QByteArray("Axis 7") << "Axis 7" << Padded("Axis 7");
        // The reply drops the 0x01 byte, so the name shows as AB, yet the unchanged name goes back
        // with that byte.
        QTest::newRow("unchanged, a byte the reply skips") << QByteArray("A\x01"
                                                                         "B")
                                                           << "AB"
                                                           << Padded("A\x01"
                                                                     "B");
        QTest::newRow("changed") << sued << "Nord" << QByteArray("Nord");
        // Typed in this form, the name differs from the shown one, so its UTF-8 goes out unpadded
        // and equals the held bytes.
        QTest::newRow("typed as the module means it") << sued << QString::fromUtf8("Süd") << sued;
        // With no reply held, each of the four shown characters is encoded as UTF-8, and the two
        // above 0x7F take two bytes each.
        QTest::newRow("no name reply yet") << QByteArray()
                                           << Latin1("S\xc3\xbc"
                                                     "d")
                                           << QByteArray("S\xc3\x83\xc2\xbc"
                                                         "d");
        // Eight words of four UTF-8 bytes and seven spaces make 39 bytes, cut to the first 32.
        QTest::newRow("changed, cut at 32 bytes")
            << sued << QString::fromUtf8("Süd Süd Süd Süd Süd Süd Süd Süd")
            << QString::fromUtf8("Süd Süd Süd Süd Süd Süd Süd Süd").toUtf8().left(32);
    }

    void nameGoesBackAsTheModuleHoldsIt()
    {
        QFETCH(QByteArray, held);
        QFETCH(QString, name);
        QFETCH(QByteArray, sent);
        ZorvekDRV drv;
        if (!held.isEmpty())
            TakeNameReply(drv, held);
        // Checked before and after the write: after SetDriverName, the sent bytes are what the
        // module holds.
        QCOMPARE(drv.DriverNameBytes(name), sent);
        drv.SetDriverName(name);
        QCOMPARE(drv.SentNameBytes(), sent);
        QCOMPARE(drv.DriverSettings().DriverName, name);
        // What the module now holds is what a next write of the same name sends.
        QCOMPARE(drv.DriverNameBytes(name), sent);
    }

    // The read-back takes a name as written when the reply shows the bytes sent.
    void readBackComparesTheBytesSent_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("readBack");
        QTest::addColumn<bool>("taken");
        const QByteArray sued = "S\xc3\xbc"
                                "d";
        QTest::newRow("bytes kept") << Padded(sued) << sued << true;
        QTest::newRow("UTF-8 of a new name") << QByteArray("Nord") << QByteArray("Nord") << true;
        QTest::newRow("not taken") << Padded(sued) << QByteArray("Nord") << false;
        QTest::newRow("misread name sent back") << QByteArray("S\xc3\x83\xc2\xbc"
                                                              "d")
                                                << sued << false;
    }

    void readBackComparesTheBytesSent()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, readBack);
        QFETCH(bool, taken);
        ZorvekDRV drv;
        TakeNameReply(drv, readBack);
        // Default registers and settings on both sides, so only the name can make a value not
        // taken.
        const RegisterImage registers;
        const DriverSettingsRecord settings;
        const QStringList notTaken = ValuesNotTaken(registers, settings, "shown", sent, registers,
                                                    settings, drv.DriverSettings().DriverName);
        // Taken exactly when the list is empty; the failure message lists what was not taken.
        QVERIFY2(notTaken.isEmpty() == taken, qPrintable(notTaken.join("; ")));
    }
};

ZORVEK_REGISTER_TEST(DriverNameTest)
#include "tst_drivername.moc"
