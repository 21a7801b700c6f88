/*
 * Drives the virtual module's boot loader model directly, without the driver or the scrambler,
 * using commands built by Send at the manual clock's current time. The tests read back the
 * module's flash, configuration and replies. init and cleanup reset the bus, so each test starts
 * from an empty bus.
 */
#include "firmware/imagelayout.h"
#include "sim/virtualbus.h"
#include "testregistry.h"

#include <QTest>

namespace {
// Feeds the module a plain (unscrambled) command at its current time.
void Send(VirtualModule& module, std::uint8_t code,
          std::initializer_list<std::pair<int, int>> bytes)
{
    // The report starts all zero, so any position not listed goes out as 0, and the command is
    // never scrambled.
    ModuleScrambler::Report report{};
    report[OutputReport::commandCode] = code;
    for (const auto& [position, value] : bytes)
        report[position] = static_cast<std::uint8_t>(value);
    module.Receive(report, VirtualBus::NowUs());
}

VirtualModule::Config Module(bool bootloader, bool signatureValid)
{
    VirtualModule::Config config;
    // An invalid signature is given as 0xFFFFFFFF. The application minor version 0x19 lets
    // restartDestination check that the flash version is still reported after a restart.
    config.modeByte = bootloader ? ModuleIdentity::bootloaderModeByte : ModuleModeByte::application;
    config.signature = signatureValid ? ModuleIdentity::validSignature : 0xFFFFFFFF;
    config.appVersionLow = 0x19;
    return config;
}
} // namespace

// The virtual module's boot loader, driven directly with commands: where a
// restart leads, and what it lets the commands change.
class BootloaderModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }
    void cleanup() { VirtualBus::Reset(); }

    void restartDestination_data()
    {
        QTest::addColumn<bool>("fromBootloader");
        QTest::addColumn<bool>("signatureValid");
        QTest::addColumn<bool>("toBootloader");
        // In these rows an application restarts into the boot loader, and a boot loader starts the
        // application only when its signature is valid.
        QTest::newRow("application asks for an update") << false << true << true;
        QTest::newRow("boot loader, signed") << true << true << false;
        QTest::newRow("boot loader, unsigned") << true << false << true;
    }

    // The module leaves the bus at once, is back after its restart time,
    // and reports the version its flash holds.
    void restartDestination()
    {
        QFETCH(bool, fromBootloader);
        QFETCH(bool, signatureValid);
        QFETCH(bool, toBootloader);
        VirtualModule& module = VirtualBus::Plug(Module(fromBootloader, signatureValid));
        Send(module, Command::restartDevice, {});
        // The module is seen gone once the bus is polled. It then stays away for exactly
        // restartDelayUs on the manual clock: one microsecond short it is still unplugged, and at
        // the full delay it is back.
        VirtualBus::Poll();
        QVERIFY(!VirtualBus::IsPlugged(module));
        VirtualBus::AdvanceClockUs(VirtualModule::restartDelayUs - 1);
        QVERIFY(!VirtualBus::IsPlugged(module));
        VirtualBus::AdvanceClockUs(1);
        QVERIFY(VirtualBus::IsPlugged(module));
        QCOMPARE(module.InBootloader(), toBootloader);
        QCOMPARE(int(module.DeviceInfoReport()[InputReport::infoAppVersionLow]), 0x19);
    }

    void bootloaderSectorsAndApplicationAreLeftAlone()
    {
        VirtualModule& application = VirtualBus::Plug(Module(false, true));
        VirtualModule& bootloader = VirtualBus::Plug(Module(true, true));
        const VirtualFlash::Bytes applicationBefore = application.Flash().Data();
        const VirtualFlash::Bytes bootloaderBefore = bootloader.Flash().Data();

        // Both modules get erases of sectors 0 and 1 and a write into subsector 3 of sector 1. The
        // application also gets an erase of sector 4 and a signature write. Every flash byte and
        // both signatures must come out unchanged.
        for (VirtualModule* module : {&application, &bootloader}) {
            for (int sector : {0, 1})
                Send(*module, Command::eraseSector, {{OutputReport::blSector, sector}});
            Send(*module, Command::writeSubsector,
                 {{OutputReport::blSector, 1}, {OutputReport::blSubsector, 3}});
        }
        Send(application, Command::eraseSector, {{OutputReport::blSector, 4}});
        Send(application, Command::writeSignature, {{OutputReport::blSignature, 0x12}});

        QVERIFY(application.Flash().Data() == applicationBefore);
        QCOMPARE(application.Configuration().signature, ModuleIdentity::validSignature);
        QVERIFY(bootloader.Flash().Data() == bootloaderBefore);
        QCOMPARE(bootloader.Configuration().signature, ModuleIdentity::validSignature);
    }

    // Erasing unsigns the application; the flash only clears bits; the
    // checksum reply names its sector.
    void eraseWriteAndChecksum()
    {
        VirtualModule& module = VirtualBus::Plug(Module(true, true));
        Send(module, Command::eraseSector, {{OutputReport::blSector, 2}});
        // Erasing unsigns the module, and afterwards sector 2's bytes, starting at
        // ImageHeader::offset, all read 0xFF.
        QVERIFY(module.Configuration().signature != ModuleIdentity::validSignature);
        const auto& flash = module.Flash().Data();
        QVERIFY(std::all_of(flash.begin() + ImageHeader::offset,
                            flash.begin() + ImageHeader::offset + ModuleFlash::sectorBytes,
                            [](std::uint8_t b) { return b == 0xFF; }));

        // This is byte 1 of the 32-byte subsector 5 in sector 2. Writes only clear bits: erased
        // 0xFF, then 0xF0, then 0x3C leaves 0xF0 & 0x3C = 0x30. Byte 0, sent as 0 by the zeroed
        // report, ends as 0x00.
        const int at = ImageHeader::offset + 5 * 32 + 1;
        Send(module, Command::writeSubsector,
             {{OutputReport::blSector, 2},
              {OutputReport::blSubsector, 5},
              {OutputReport::blData + 1, 0xF0}});
        Send(module, Command::writeSubsector,
             {{OutputReport::blSector, 2},
              {OutputReport::blSubsector, 5},
              {OutputReport::blData + 1, 0x3C}});
        QCOMPARE(int(flash[at]), 0x30);
        QCOMPARE(int(flash[at - 1]), 0x00);

        // Earlier replies are drained, so the checksum reply is the only one taken.
        module.TakeOutput();
        Send(module, Command::readSectorChecksum, {{OutputReport::blSector, 2}});
        const auto replies = module.TakeOutput();
        QCOMPARE(int(replies.size()), 1);
        const ModuleReport& reply = replies.front().bytes;
        QCOMPARE(int(reply[InputReport::blChecksumSector]), 2);
        // The checksum sits big-endian in reply bytes 1 to 4. It must match sector 2's flash sum
        // and differ from sector 3's.
        const quint32 checksum =
            quint32(reply[1]) << 24 | quint32(reply[2]) << 16 | quint32(reply[3]) << 8 | reply[4];
        QCOMPARE(checksum, module.Flash().Checksum(2));
        QVERIFY(checksum != module.Flash().Checksum(3));

        // The four signature bytes, one per position from blSignature onwards, make the stored
        // signature valid again after the erase.
        Send(module, Command::writeSignature,
             {{OutputReport::blSignature, 0xBA},
              {OutputReport::blSignature + 1, 0xBE},
              {OutputReport::blSignature + 2, 0x3D},
              {OutputReport::blSignature + 3, 0xC2}});
        QCOMPARE(module.Configuration().signature, ModuleIdentity::validSignature);
    }
};

ZORVEK_REGISTER_TEST(BootloaderModelTest)
#include "tst_bootloadermodel.moc"
