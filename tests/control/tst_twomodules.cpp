// Two controllers in one process, each on a module of its own: the second
// passes over the first one's module without a word, each module hears only
// its own controller, and a module is given back when its controller goes.

#include "device/devicetestsupport.h"
#include "testregistry.h"

#include "control/modulecontroller.h"
#include "device/logger.h"
#include "device/moduleprobe.h"
#include "device/reportlayout.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
bool Has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

QString SerialOf(const VirtualModule& module)
{
    return QString::fromStdString(module.SerialText());
}

QByteArray PathOf(const VirtualModule& module)
{
    return QByteArray::fromStdString(VirtualBus::Path(module));
}
} // namespace

class TwoModulesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;
    VirtualModule* first = nullptr;
    VirtualModule* second = nullptr;
    std::unique_ptr<ModuleController> one;
    std::unique_ptr<ModuleController> two;
    std::unique_ptr<Logger> twoLog;

private slots:
    void init()
    {
        fixture = std::make_unique<DeviceFixture>();
        first = &VirtualBus::Plug();
        second = &VirtualBus::Plug();
        one = std::make_unique<ModuleController>();
        two = std::make_unique<ModuleController>();
        QFile::remove("two-log.txt");
        twoLog = std::make_unique<Logger>(nullptr, "two-log.txt");
        two->SetLogger(twoLog.get());
        one->Device().USBEnumTimerHandler();
        two->Device().USBEnumTimerHandler();
        one->Device().USBRXTimerHandler();
        two->Device().USBRXTimerHandler();
    }

    void cleanup()
    {
        one.reset();
        two.reset();
        twoLog.reset();
        fixture.reset();
    }

    void eachControllerTakesAModuleOfItsOwn()
    {
        QVERIFY(one->Device().IsConnected());
        QVERIFY(two->Device().IsConnected());
        QCOMPARE(one->Device().SerialString(), SerialOf(*first));
        QCOMPARE(two->Device().SerialString(), SerialOf(*second));
        // The first module is held here: the second controller says nothing of it.
        const QStringList lines = TestLog::LinesOfFile("two-log.txt");
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(!line.contains(SerialOf(*first)), qPrintable(line));
        QCOMPARE(VirtualBus::OpenHandles(*first), 1);
        QCOMPARE(VirtualBus::OpenHandles(*second), 1);
    }

    void eachModuleHearsOnlyItsOwnController()
    {
        first->ClearReceived();
        second->ClearReceived();
        QCOMPARE(one->WriteDriverName("Axis X"), ZorvekDRV::ValuesWrite::Written);
        QCOMPARE(two->WriteDriverName("Axis Y"), ZorvekDRV::ValuesWrite::Written);
        one->ResetFaults();
        two->StopTrajectory();
        const std::vector<int> toFirst = first->ReceivedCodes();
        const std::vector<int> toSecond = second->ReceivedCodes();
        QVERIFY(Has(toFirst, Command::resetFaults));
        QVERIFY(!Has(toFirst, Command::stopTrajectory));
        QVERIFY(Has(toSecond, Command::stopTrajectory));
        QVERIFY(!Has(toSecond, Command::resetFaults));
        QCOMPARE(first->Name(), std::string("Axis X"));
        QCOMPARE(second->Name(), std::string("Axis Y"));
        // Each decodes its own module's reports.
        VirtualBus::AdvanceClock(20);
        one->Device().USBRXTimerHandler();
        two->Device().USBRXTimerHandler();
        QCOMPARE(one->Device().DeviceInfo().SerialText, SerialOf(*first));
        QCOMPARE(two->Device().DeviceInfo().SerialText, SerialOf(*second));
    }

    // A listing shows both as held here, by the identity their holders read.
    void aListingShowsBothHeldHere()
    {
        const QList<ModuleListing> modules = ListModules(false, 0);
        QCOMPARE(modules.size(), 2);
        for (const ModuleListing& module : modules) {
            QCOMPARE(module.state, ModuleListing::State::Connected);
            QCOMPARE(module.info.SerialText, module.serial);
        }
    }

    // A third device object cannot open a module held here, and takes it
    // once its controller has gone.
    void aModuleHeldHereIsRefusedThenGivenBack()
    {
        ZorvekDRV third;
        QCOMPARE(third.ConnectBriefly(PathOf(*first), "Zorvek88", SerialOf(*first)),
                 ZorvekDRV::BriefOutcome::HeldHere);
        QCOMPARE(VirtualBus::OpenHandles(*first), 1);
        third.USBEnumTimerHandler();
        QVERIFY(!third.IsConnected());

        one.reset();
        QCOMPARE(VirtualBus::OpenHandles(*first), 0);
        QCOMPARE(OpenStateOf(PathOf(*first)), ModuleListing::State::Silent);
        third.USBEnumTimerHandler();
        QVERIFY(third.IsConnected());
        QCOMPARE(third.SerialString(), SerialOf(*first));
        third.Shutdown();
    }
};

ZORVEK_REGISTER_TEST(TwoModulesTest)
#include "tst_twomodules.moc"
