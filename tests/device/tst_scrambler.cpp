/*
 * Checks ReportScrambler::EncodeData, which either leaves a report as built and returns false, or
 * scrambles it in place with a key and a salt and returns true. ReportScrambler::Unscramble and
 * the module's ModuleScrambler::Descramble must both restore a scrambled report. Comparisons stop
 * before the salt byte, because scrambling rewrites it.
 */
#include "device/reportscrambler.h"
#include "device/zorvekdrv.h"
#include "sim/modulescrambler.h"
#include "testregistry.h"

#include <QTest>

#include <algorithm>
#include <cstring>

namespace {
using Report = std::array<std::uint8_t, OutputReport::size>;

// A report as a command leaves it: every byte used, position 63 as given.
Report PlainReport(std::uint8_t seed, std::uint8_t position63)
{
    Report report;
    // Each byte is seed * 31 + i * 7 + 1 cut to 8 bits, so seed 3 at i = 2 gives 93 + 14 + 1 =
    // 108; the fixed positions are overwritten after the loop.
    for (int i = 0; i < OutputReport::size; ++i)
        report[i] = std::uint8_t(seed * 31 + i * 7 + 1);
    report[OutputReport::reportId] = 0;
    report[OutputReport::reserved] = 0;
    report[63] = position63;
    return report;
}
} // namespace

class ScramblerTest : public QObject
{
    Q_OBJECT

private slots:
    void keyZeroGoesOutPlain()
    {
        const Report plain = PlainReport(3, 0x44);
        Report sent = plain;
        // Key 0 turns scrambling off: EncodeData returns false and leaves the bytes before the
        // salt byte untouched, and the salt byte reads 0 rather than the offered random 0x12.
        QVERIFY(!ReportScrambler::EncodeData(sent.data(), 0, 0x12));
        QVERIFY(std::equal(sent.begin(), sent.begin() + OutputReport::saltByte, plain.begin()));
        QCOMPARE(int(sent[OutputReport::saltByte]), 0);
    }

    void scrambledReportComesBack_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<int>("random");
        QTest::addColumn<int>("seed");
        // The rows reach the extremes: random values 0x00 and 0xFF, and keys with only the lowest
        // bit set, only the highest bit set, or all bits set.
        QTest::newRow("low key, salt 0") << quint32(0x00000001) << 0x00 << 1;
        QTest::newRow("mixed key") << quint32(0x12345678) << 0xA7 << 2;
        QTest::newRow("all ones") << quint32(0xFFFFFFFF) << 0xFF << 3;
        QTest::newRow("high byte only") << quint32(0x80000000) << 0x5A << 4;
        QTest::newRow("salt wraps the sums") << quint32(0x0BADF00D) << 0xF0 << 5;
    }

    void scrambledReportComesBack()
    {
        QFETCH(quint32, key);
        QFETCH(int, random);
        QFETCH(int, seed);
        const Report plain = PlainReport(std::uint8_t(seed), 0);
        Report sent = plain;
        QVERIFY(ReportScrambler::EncodeData(sent.data(), key, std::uint8_t(random)));

        // Position 63 must still be 0 after scrambling. Every saltMask bit of the salt must be set
        // whatever random value was offered, even in the row with 0x00.
        QCOMPARE(int(sent[63]), 0);
        const std::uint8_t salt = sent[OutputReport::saltByte];
        QCOMPARE(salt & ScramblerConstants::saltMask, int(ScramblerConstants::saltMask));
        QVERIFY(sent != plain);
        QCOMPARE(int(sent[OutputReport::commandCode]),
                 int(plain[OutputReport::commandCode] ^ salt));

        // Undoing the steps in reverse order gives the plain report back.
        Report undone = sent;
        ReportScrambler::Unscramble(undone.data(), key);
        QVERIFY(std::equal(undone.begin(), undone.begin() + OutputReport::saltByte, plain.begin()));

        // And so does the module's own descrambler.
        ModuleScrambler::Report atModule;
        // The module side works on its own report type, so the scrambled bytes are copied over
        // before it recognises and descrambles them.
        std::copy(sent.begin(), sent.end(), atModule.begin());
        QVERIFY(ModuleScrambler::IsScrambled(atModule));
        ModuleScrambler::Descramble(atModule, key);
        QVERIFY(
            std::equal(atModule.begin(), atModule.begin() + OutputReport::saltByte, plain.begin()));
    }

    // A position 63 that is not 0 cannot survive the scrambling, so the self
    // check sends the report as built, salt byte included.
    void nonZeroPosition63GoesOutUnscrambled()
    {
        Report plain = PlainReport(7, 0x01);
        // A non-zero salt byte makes the final equality also prove that EncodeData did not rewrite
        // the salt, even with a non-zero key and random value.
        plain[OutputReport::saltByte] = 0x3C;
        Report sent = plain;
        QVERIFY(!ReportScrambler::EncodeData(sent.data(), 0x12345678, 0x99));
        QVERIFY(sent == plain);
    }

    // The device object's EncodeData draws its own salt.
    void deviceObjectScramblesInPlace()
    {
        ZorvekDRV drv;
        const Report plain = PlainReport(9, 0);
        // Twenty rounds let the device object draw several salts. Each round starts again from the
        // plain report, because EncodeData works in place.
        for (int round = 0; round < 20; ++round) {
            Report sent = plain;
            drv.EncodeData(sent.data(), 0xCAFEBABE);
            QCOMPARE(int(sent[63]), 0);
            QCOMPARE(sent[OutputReport::saltByte] & ScramblerConstants::saltMask,
                     int(ScramblerConstants::saltMask));
            ReportScrambler::Unscramble(sent.data(), 0xCAFEBABE);
            QVERIFY(std::equal(sent.begin(), sent.begin() + OutputReport::saltByte, plain.begin()));
        }
    }
};

ZORVEK_REGISTER_TEST(ScramblerTest)
#include "tst_scrambler.moc"
