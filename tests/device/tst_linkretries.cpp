// Modules that are listed but cannot be taken: one the user may not open
// and one that another program holds. Each is named in the log once and
// tried again quietly, and is taken with the usual lines once it can be.

#include "devicetestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

#include <memory>

namespace {
// One enumeration tick is 200 ms: a lock is tried again every tenth.
constexpr int ticksPerLockRetry = 10;

QString Serial(const VirtualModule& module)
{
    return QString::fromStdString(module.SerialText());
}

// What one attempt on a module writes up to its outcome.
QStringList AttemptLines(const VirtualModule& module, const QString& outcome)
{
    const QString serial = Serial(module);
    return {"Zorvek88 device found. Serial: " + serial, "Trying to connect...",
            "Connecting to: Zorvek88 Serial: " + serial + "...", outcome};
}

QString FailedLine(const VirtualModule& module, bool permission)
{
    QString line = "Connecting failed: Zorvek88 Serial: " + Serial(module);
    if (permission)
        line += " (permission denied: see README, 'Using a real module')";
    return line;
}

QString InUseLine(const VirtualModule& module)
{
    return "Module is in use by another program: " + Serial(module);
}

// The lines of an ordinary connection to a module that answers.
QStringList ConnectionLines(const VirtualModule& module)
{
    const QString serial = Serial(module);
    return AttemptLines(module, "Connected to: Zorvek88 Serial: " + serial) +
           QStringList{"RX timer started.", "Getting Zorvek device info...",
                       "Getting Zorvek driver values...", "Getting Zorvek driver name...",
                       "Enabling real-time data stream."};
}

void Ticks(int count)
{
    for (int tick = 0; tick < count; ++tick)
        TestedDevice().USBEnumTimerHandler();
}
} // namespace

class LinkRetriesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<DeviceFixture>(); }
    void cleanup() { fixture.reset(); }

    void unopenableModuleIsLoggedOnceAndTriedEveryTick_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::newRow("permission denied") << true;
        QTest::newRow("other failure") << false;
    }

    void unopenableModuleIsLoggedOnceAndTriedEveryTick()
    {
        QFETCH(bool, permission);
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::SetOpenFailure(module, permission ? VirtualBus::OpenFailure::permissionDenied
                                                      : VirtualBus::OpenFailure::other);
        constexpr int ticks = 25; // 5 s
        Ticks(ticks);
        QCOMPARE(DeviceFixture::LogLines(), AttemptLines(module, FailedLine(module, permission)));
        QCOMPARE(VirtualBus::OpenAttempts(module), ticks);
        QVERIFY(!TestedDevice().IsConnected());

        // The udev rule is in place: the next tick takes it, with the usual lines.
        VirtualBus::SetOpenFailure(module, VirtualBus::OpenFailure::none);
        const int logBefore = DeviceFixture::LogCount();
        Ticks(1);
        QVERIFY(TestedDevice().IsConnected());
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore), ConnectionLines(module));
        QCOMPARE(VirtualBus::OpenHandles(module), 1);
        Ticks(5);
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore), ConnectionLines(module));
    }

    void unopenableModuleThatComesBackIsLoggedAgain()
    {
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::SetOpenFailure(module, VirtualBus::OpenFailure::permissionDenied);
        const QStringList once = AttemptLines(module, FailedLine(module, true));
        Ticks(5);
        QCOMPARE(DeviceFixture::LogLines(), once);

        VirtualBus::Unplug(module);
        Ticks(3);
        QCOMPARE(DeviceFixture::LogLines(), once);
        VirtualBus::Replug(module);
        Ticks(5);
        QCOMPARE(DeviceFixture::LogLines(), once + once);
    }

    // The outcome of the quiet tries changes: the log hears of the new one once.
    void unopenableModuleThatAnotherProgramThenHolds()
    {
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::SetOpenFailure(module, VirtualBus::OpenFailure::permissionDenied);
        Ticks(3);
        VirtualBus::SetOpenFailure(module, VirtualBus::OpenFailure::none);
        VirtualBus::HoldLock(module, true);
        Ticks(3 * ticksPerLockRetry);
        QCOMPARE(DeviceFixture::LogLines(),
                 AttemptLines(module, FailedLine(module, true)) + QStringList{InUseLine(module)});
        QVERIFY(!TestedDevice().IsConnected());
        QCOMPARE(VirtualBus::OpenHandles(module), 0);
    }

    void heldModuleIsTriedEveryTwoSecondsAndTakenWhenFree()
    {
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::HoldLock(module, true);
        Ticks(1);
        QCOMPARE(DeviceFixture::LogLines(), AttemptLines(module, InUseLine(module)));

        // Ten seconds: a quiet try every 2 s, nothing in the log.
        Ticks(5 * ticksPerLockRetry);
        QCOMPARE(VirtualBus::OpenAttempts(module), 1 + 5);
        QCOMPARE(DeviceFixture::LogLines(), AttemptLines(module, InUseLine(module)));
        QCOMPARE(VirtualBus::OpenHandles(module), 0);
        QVERIFY(module.Received().empty());

        // The other program lets go: the next try, due 2 s after the last, takes it.
        VirtualBus::HoldLock(module, false);
        const int logBefore = DeviceFixture::LogCount();
        Ticks(ticksPerLockRetry - 1);
        QVERIFY(!TestedDevice().IsConnected());
        QCOMPARE(DeviceFixture::LogCount(), logBefore);
        Ticks(1);
        QVERIFY(TestedDevice().IsConnected());
        QCOMPARE(DeviceFixture::LogLinesFrom(logBefore), ConnectionLines(module));
        QCOMPARE(module.ReceivedCodes().front(), int(Command::getDeviceInfo));
    }

    // A module that cannot be taken does not stand in the way of one that can.
    void anotherModuleIsTakenPastOneThatCannotBe()
    {
        VirtualModule& held = VirtualBus::Plug();
        VirtualBus::HoldLock(held, true);
        VirtualModule& denied = VirtualBus::Plug();
        VirtualBus::SetOpenFailure(denied, VirtualBus::OpenFailure::permissionDenied);
        Ticks(2);
        const QStringList before = DeviceFixture::LogLines();
        QCOMPARE(before.count(InUseLine(held)), 1);
        QCOMPARE(before.count(FailedLine(denied, true)), 1);

        VirtualModule& free = VirtualBus::Plug();
        Ticks(1);
        QVERIFY(TestedDevice().IsConnected());
        QCOMPARE(VirtualBus::OpenHandles(free), 1);
        QCOMPARE(DeviceFixture::LogLinesFrom(before.size()), ConnectionLines(free));

        // While connected the other two are left alone.
        const int attempts = VirtualBus::OpenAttempts(held) + VirtualBus::OpenAttempts(denied);
        Ticks(2 * ticksPerLockRetry);
        QCOMPARE(VirtualBus::OpenAttempts(held) + VirtualBus::OpenAttempts(denied), attempts);
        QCOMPARE(DeviceFixture::LogLinesFrom(before.size()), ConnectionLines(free));
    }
};

ZORVEK_REGISTER_TEST(LinkRetriesTest)
#include "tst_linkretries.moc"
