// The link by itself against the virtual bus: what each call returns on
// success, on "nothing yet" and on failure.

#include "testregistry.h"

#include "device/incomingreports.h"
#include "device/modulelink.h"
#include "device/reportscrambler.h"
#include "sim/virtualbus.h"

#include <QTest>

namespace {
using OpenResult = ModuleLink::OpenResult;
using ReadResult = ModuleLink::ReadResult;
using PollResult = ModuleLink::PollResult;

// The poll budget used throughout. The replying module answers within it, and the silent and
// rejecting cases spend it to reach TimedOut.
constexpr int shortPollMs = 20;

// Open and Path use a QByteArray, so the bus path is converted for comparison.
QByteArray PathOf(const VirtualModule& module)
{
    return QByteArray::fromStdString(VirtualBus::Path(module));
}

// A device-info request as it goes out before the key is known.
bool SendDeviceInfoRequest(ModuleLink& link)
{
    // The report starts zeroed, so only the command code byte is set before encoding.
    unsigned char request[OutputReport::size] = {};
    request[OutputReport::commandCode] = Command::getDeviceInfo;
    ReportScrambler::EncodeData(request, 0, 0x5A);
    // Returns Send's result, which is false once the module is unplugged or the link is closed.
    return link.Send(request);
}

// A predicate that accepts any report, for polls that only test a timeout or a failure.
bool AnyReport(const unsigned char*)
{
    return true;
}
} // namespace

// Declaring the enums lets QFETCH carry them as data columns.
Q_DECLARE_METATYPE(VirtualBus::OpenFailure)
Q_DECLARE_METATYPE(ModuleLink::OpenResult)

class ModuleLinkTest : public QObject
{
    Q_OBJECT

    unsigned char buffer[InputReport::readRoom] = {};

private slots:
    void init()
    {
        // Every test starts from a reset bus, and cleanup resets it again.
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }

    void cleanup() { VirtualBus::Reset(); }

    // A module with vendor id 0x1234 is on the bus but not listed. Only the default module
    // appears, with its path, product and serial.
    void listsOnlyZorvekModules()
    {
        VirtualModule::Config other;
        other.vendorId = 0x1234;
        VirtualBus::Plug(other);
        VirtualModule& module = VirtualBus::Plug();
        const QList<ListedModule> listed = ModuleLink::ListModules();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.front().path, PathOf(module));
        QCOMPARE(listed.front().product, QString("Zorvek88"));
        QCOMPARE(listed.front().serial, QString::fromStdString(module.SerialText()));
    }

    void openOutcomes_data()
    {
        QTest::addColumn<VirtualBus::OpenFailure>("failure");
        QTest::addColumn<bool>("heldByOther");
        QTest::addColumn<ModuleLink::OpenResult>("expected");
        QTest::newRow("free") << VirtualBus::OpenFailure::none << false << OpenResult::Opened;
        QTest::newRow("refused") << VirtualBus::OpenFailure::other << false
                                 << OpenResult::Unopenable;
        QTest::newRow("no permission")
            << VirtualBus::OpenFailure::permissionDenied << false << OpenResult::PermissionDenied;
        QTest::newRow("another program")
            << VirtualBus::OpenFailure::none << true << OpenResult::InUse;
    }

    // Only an open that worked holds the module; every other leaves no handle.
    void openOutcomes()
    {
        QFETCH(VirtualBus::OpenFailure, failure);
        QFETCH(bool, heldByOther);
        QFETCH(ModuleLink::OpenResult, expected);
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::SetOpenFailure(module, failure);
        // Rows with heldByOther false leave the lock free, so only the "another program" row
        // yields InUse.
        VirtualBus::HoldLock(module, heldByOther);

        ModuleLink link;
        QCOMPARE(link.Open(PathOf(module)), expected);
        // Only Opened sets the path and holds a handle. Close then returns every row to no handle
        // and an empty path.
        const bool opened = expected == OpenResult::Opened;
        QCOMPARE(link.IsOpen(), opened);
        QCOMPARE(link.Path(), opened ? PathOf(module) : QByteArray());
        QCOMPARE(VirtualBus::OpenHandles(module), opened ? 1 : 0);

        link.Close();
        QVERIFY(!link.IsOpen());
        QVERIFY(link.Path().isEmpty());
        QCOMPARE(VirtualBus::OpenHandles(module), 0);
    }

    void sendReadAndPoll()
    {
        VirtualModule& module = VirtualBus::Plug();
        ModuleLink link;
        QCOMPARE(link.Open(PathOf(module)), OpenResult::Opened);
        // Nothing has been sent yet, so a read reports NothingYet rather than Failed.
        QCOMPARE(link.ReadOne(buffer), ReadResult::NothingYet);

        QVERIFY(SendDeviceInfoRequest(link));
        QCOMPARE(module.ReceivedCodes(), std::vector<int>{Command::getDeviceInfo});
        // Poll waits for a report the predicate accepts and leaves it in the buffer. The following
        // read finds nothing, showing the reply was consumed.
        QCOMPARE(link.Poll(buffer, shortPollMs, IsDeviceInfoReply), PollResult::Received);
        QVERIFY(IsDeviceInfoReply(buffer));
        QCOMPARE(link.ReadOne(buffer), ReadResult::NothingYet);

        // A silent module: the poll runs out of time.
        module.SetSilent(true);
        QVERIFY(SendDeviceInfoRequest(link));
        QCOMPARE(link.Poll(buffer, shortPollMs, AnyReport), PollResult::TimedOut);
    }

    void pollPassesOverReportsNotAccepted()
    {
        VirtualModule& module = VirtualBus::Plug();
        ModuleLink link;
        QCOMPARE(link.Open(PathOf(module)), OpenResult::Opened);
        QVERIFY(SendDeviceInfoRequest(link));
        // Reports the predicate rejects are still consumed: the queue is empty even though the
        // poll timed out.
        const auto never = [](const unsigned char*) { return false; };
        QCOMPARE(link.Poll(buffer, shortPollMs, never), PollResult::TimedOut);
        QCOMPARE(VirtualBus::PendingReports(module), 0);
    }

    void drainEmptiesTheQueue()
    {
        VirtualModule& module = VirtualBus::Plug();
        ModuleLink link;
        QCOMPARE(link.Open(PathOf(module)), OpenResult::Opened);
        QVERIFY(SendDeviceInfoRequest(link));
        QVERIFY(SendDeviceInfoRequest(link));
        QCOMPARE(VirtualBus::PendingReports(module), 2);
        // Both requests queued a reply. Drain empties the queue and returns true.
        QVERIFY(link.Drain(buffer));
        QCOMPARE(VirtualBus::PendingReports(module), 0);
        QVERIFY(link.Drain(buffer)); // an empty queue drains at once
    }

    // An unplugged module fails every call, and a closed link sends nothing.
    void unpluggedModuleFailsEveryCall()
    {
        VirtualModule& module = VirtualBus::Plug();
        ModuleLink link;
        QCOMPARE(link.Open(PathOf(module)), OpenResult::Opened);
        VirtualBus::Unplug(module);
        // After the unplug, Send, ReadOne, Poll and Drain all report failure, and after Close,
        // Send still fails.
        QVERIFY(!SendDeviceInfoRequest(link));
        QCOMPARE(link.ReadOne(buffer), ReadResult::Failed);
        QCOMPARE(link.Poll(buffer, shortPollMs, AnyReport), PollResult::Failed);
        QVERIFY(!link.Drain(buffer));
        link.Close();
        QVERIFY(!SendDeviceInfoRequest(link));
    }
};

ZORVEK_REGISTER_TEST(ModuleLinkTest)
#include "tst_modulelink.moc"
