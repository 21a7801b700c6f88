// The window's Device menu with several modules on the bus: the held one
// checked, one that another program holds shown as such, and the choice of
// another, which is disconnected and connected as an unplug and a plug are.

#include "control/modulecontroller.h"
#include "devicetestsupport.h"
#include "mainwindow.h"
#include "testregistry.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
QString SerialOf(const VirtualModule& module)
{
    return QString::fromStdString(module.SerialText());
}

bool Has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}
} // namespace

class ModuleChooserTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;
    std::unique_ptr<MainWindow> window;
    VirtualModule* first = nullptr;
    VirtualModule* second = nullptr;

    ZorvekDRV& Device() { return window->Controller().Device(); }

    // The menu's entries as the operator sees them when it opens.
    QList<QAction*> Entries()
    {
        auto* menu = window->findChild<QMenu*>("menuDevice");
        if (!menu)
            return {};
        emit menu->aboutToShow();
        return menu->actions();
    }

    // The entry of module among entries (refilled menus delete the old ones).
    static QAction* EntryFor(const QList<QAction*>& entries, const VirtualModule& module)
    {
        for (QAction* action : entries)
            if (action->text().contains("Serial: " + SerialOf(module)))
                return action;
        return nullptr;
    }

    QStringList LogLinesFrom(int from) { return TestLog::LinesOfFile("log.txt").mid(from); }

    // The lines of choosing module, after those of letting go of the held one.
    QStringList ChoiceLines(const VirtualModule& module)
    {
        const QString serial = SerialOf(module);
        const QString product = Device().ProductString();
        return {"Disconnecting device...",
                "Zorvek device disconnected!",
                "Zorvek88 device found. Serial: " + serial,
                "Trying to connect...",
                "Connecting to: " + product + " Serial: " + serial + "...",
                "Connected to: " + product + " Serial: " + serial,
                "RX timer started.",
                "Getting Zorvek device info..."};
    }

    void Choose(VirtualModule& module)
    {
        QAction* entry = EntryFor(Entries(), module);
        QVERIFY(entry);
        QVERIFY(entry->isEnabled());
        QVERIFY(!entry->isChecked());
        first->ClearReceived();
        second->ClearReceived();
        entry->trigger();
        VirtualBus::AdvanceClock(20);
        Device().USBRXTimerHandler();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<DeviceFixture>();
        QFile::remove("log.txt");
        first = &VirtualBus::Plug();
        second = &VirtualBus::Plug();
        window = std::make_unique<MainWindow>(nullptr);
        Device().StopWatchingBus(); // the test drives the ticks itself
        Device().USBEnumTimerHandler();
        Device().USBRXTimerHandler();
    }

    void cleanup()
    {
        window.reset();
        fixture.reset();
    }

    // With more than one module, the first found is held, as with one.
    void theFirstFoundIsHeldAndChecked()
    {
        QCOMPARE(Device().SerialString(), SerialOf(*first));
        const QList<QAction*> entries = Entries();
        QAction* held = EntryFor(entries, *first);
        QAction* other = EntryFor(entries, *second);
        QVERIFY(held && other);
        QVERIFY(held->isChecked());
        QVERIFY(!other->isChecked());
        QVERIFY(other->isEnabled());
        QCOMPARE(VirtualBus::OpenHandles(*second), 0);
    }

    void choosingAnotherConnectsItInPlaceOfTheHeldOne()
    {
        const int before = TestLog::LinesOfFile("log.txt").size();
        Choose(*second);
        QCOMPARE(LogLinesFrom(before).mid(0, 8), ChoiceLines(*second));
        QVERIFY(Device().IsConnected());
        QCOMPARE(Device().SerialString(), SerialOf(*second));
        QVERIFY(window->windowTitle().contains("Serial: " + SerialOf(*second)));
        QCOMPARE(VirtualBus::OpenHandles(*first), 0);
        // The handshake went to the chosen module, nothing to the other.
        const std::vector<int> codes = second->ReceivedCodes();
        QVERIFY(!codes.empty());
        QCOMPARE(codes.front(), int(Command::getDeviceInfo));
        QVERIFY(Has(codes, Command::enableRTStream));
        QVERIFY(first->ReceivedCodes().empty());
        QVERIFY(EntryFor(Entries(), *second)->isChecked());

        // And back.
        const int middle = TestLog::LinesOfFile("log.txt").size();
        Choose(*first);
        QCOMPARE(LogLinesFrom(middle).mid(0, 8), ChoiceLines(*first));
        QCOMPARE(Device().SerialString(), SerialOf(*first));
        QVERIFY(Has(first->ReceivedCodes(), Command::getDeviceInfo));
        QVERIFY(second->ReceivedCodes().empty());
        QCOMPARE(VirtualBus::OpenHandles(*second), 0);
    }

    // A module another program holds is named as such and cannot be chosen.
    void aModuleHeldByAnotherProgramCannotBeChosen()
    {
        VirtualBus::HoldLock(*second, true);
        QAction* entry = EntryFor(Entries(), *second);
        QVERIFY(entry);
        QVERIFY(entry->text().endsWith(" - in use by another program"));
        QVERIFY(!entry->isEnabled());
        QVERIFY(second->ReceivedCodes().empty());
    }
};

ZORVEK_REGISTER_TEST(ModuleChooserTest)
#include "tst_modulechooser.moc"
