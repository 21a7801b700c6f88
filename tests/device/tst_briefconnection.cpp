// The command line's connection: what the firmware check did on the way is
// told to the caller at once, not left to show as a module that does not
// come back.

#include "devicetestsupport.h"
#include "sim/firmwarescenario.h"
#include "testeddevice.h"
#include "testregistry.h"

#include "device/operatorprompt.h"
#include "device/reportlayout.h"
#include "firmware/firmwareupdater.h"

#include <QTest>

namespace {
// Answers every question the same way, as the command line's --yes does.
class FixedAnswer : public OperatorPrompt
{
public:
    // The answer every question gets; each data row of the first test sets it before connecting.
    bool agree = false;
    void information(const QString&, const QString&) override {}
    void warning(const QString&, const QString&) override {}
    // Counts the questions; init sets it back to zero, so a test sees only the questions it
    // caused.
    int asked = 0;
    bool question(const QString&, const QString&) override
    {
        ++asked;
        return agree;
    }
};
} // namespace

// Declared so QTest::addColumn and QFETCH can carry these enum types as row values.
Q_DECLARE_METATYPE(ZorvekDRV::BriefOutcome)
Q_DECLARE_METATYPE(FirmwareScenario::Kind)

class BriefConnectionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceFixture> fixture;
    FixedAnswer prompt;

private slots:
    void init()
    {
        fixture = std::make_unique<DeviceFixture>();
        // The update's waits run on the real clock, as the command line's do.
        VirtualBus::SetManualClock(false);
        prompt.asked = 0;
        TestedDevice().SetPrompt(&prompt);
        // Each test starts with no modules known to the device and a freshly installed firmware
        // check, so the check that withoutACheckTheConnectionGoesOn removes is back for the next
        // test.
        TestedDevice().ForgetModules();
        FirmwareUpdater::Install(TestedDevice());
    }
    void cleanup()
    {
        // The device lets go of the prompt before the fixture is destroyed.
        TestedDevice().SetPrompt(nullptr);
        fixture.reset();
    }

    // Each row gives the firmware the module runs, the operator's answer and whether a flash
    // subsector is damaged before connecting. It also gives the outcome ConnectBriefly must return
    // and whether a restartDevice command reached the module.
    void outcomeSaysWhatTheFirmwareCheckDid_data()
    {
        QTest::addColumn<FirmwareScenario::Kind>("firmware");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("damagedWrite");
        QTest::addColumn<ZorvekDRV::BriefOutcome>("outcome");
        QTest::addColumn<bool>("restartSent");
        using Kind = FirmwareScenario::Kind;
        using Outcome = ZorvekDRV::BriefOutcome;
        QTest::newRow("current firmware")
            << Kind::current << true << false << Outcome::Connected << false;
        QTest::newRow("old firmware, declined")
            << Kind::oldVersion << false << false << Outcome::Connected << false;
        // Agreeing to leave old firmware takes the module into the boot loader, so the connection
        // reports Restarting rather than Connected.
        QTest::newRow("old firmware, agreed: into the boot loader")
            << Kind::oldVersion << true << false << Outcome::Restarting << true;
        QTest::newRow("damaged firmware, agreed: written")
            << Kind::corruptedSignature << true << false << Outcome::Updated << true;
        // Same firmware and answer as the row above; only the damaged subsector differs, and it
        // turns Updated into UpdateFailed with no restart sent.
        QTest::newRow("damaged firmware, checksums disagree")
            << Kind::corruptedSignature << true << true << Outcome::UpdateFailed << false;
    }

    void outcomeSaysWhatTheFirmwareCheckDid()
    {
        QFETCH(FirmwareScenario::Kind, firmware);
        QFETCH(bool, agree);
        QFETCH(bool, damagedWrite);
        QFETCH(ZorvekDRV::BriefOutcome, outcome);
        QFETCH(bool, restartSent);
        prompt.agree = agree;
        VirtualModule& module = VirtualBus::Plug({});
        // Rows of current firmware keep the module as Plug({}) made it.
        if (firmware != FirmwareScenario::Kind::current)
            FirmwareScenario::Apply(module, firmware);
        // Damages offset 0 of the first application sector before connecting, which the row
        // expects to make the update's checksums disagree.
        if (damagedWrite)
            module.CorruptSubsector(ModuleFlash::firstApplicationSector, 0);
        const QByteArray path = QByteArray::fromStdString(VirtualBus::Path(module));
        const ZorvekDRV::BriefOutcome got = TestedDevice().ConnectBriefly(path, "Zorvek88", "S");
        // Compared as ints, so a mismatch prints the two numbers without needing a printer for the
        // enum.
        QCOMPARE(int(got), int(outcome));
        bool restarted = false;
        // A restart anywhere among the received commands counts, not only the last one.
        for (const auto& command : module.Received())
            restarted = restarted || command.code == Command::restartDevice;
        QCOMPARE(restarted, restartSent);
    }

    // Nobody installed a check: the connection goes on as for a current
    // module, whatever the module runs, and nobody is asked.
    void withoutACheckTheConnectionGoesOn_data()
    {
        QTest::addColumn<FirmwareScenario::Kind>("firmware");
        using Kind = FirmwareScenario::Kind;
        QTest::newRow("old firmware") << Kind::oldVersion;
        QTest::newRow("damaged firmware") << Kind::corruptedSignature;
    }

    void withoutACheckTheConnectionGoesOn()
    {
        QFETCH(FirmwareScenario::Kind, firmware);
        // Agreeing to everything means any question would lead on into an update; asked staying 0
        // shows none was put.
        prompt.agree = true;
        // Removes the check init installed; HasDeviceInfoCheck confirms it is gone before
        // connecting.
        TestedDevice().SetDeviceInfoCheck(nullptr);
        QVERIFY(!TestedDevice().HasDeviceInfoCheck());
        VirtualModule& module = VirtualBus::Plug({});
        FirmwareScenario::Apply(module, firmware);
        const QByteArray path = QByteArray::fromStdString(VirtualBus::Path(module));
        const ZorvekDRV::BriefOutcome got = TestedDevice().ConnectBriefly(path, "Zorvek88", "S");
        QCOMPARE(int(got), int(ZorvekDRV::BriefOutcome::Connected));
        QCOMPARE(prompt.asked, 0);
        // The device-info request is the only command sent, so nothing of an update reaches the
        // module.
        QCOMPARE(module.ReceivedCodes(), std::vector<int>{Command::getDeviceInfo});
        QVERIFY(TestedDevice().IsConnected());
        QVERIFY(TestedDevice().IsReceiving());
    }
};

ZORVEK_REGISTER_TEST(BriefConnectionTest)
#include "tst_briefconnection.moc"
