// A front end's session on one module: which module it takes, and what it
// hands back when it cannot, as a kind and one line (nothing printed).

#include "control/modulesession.h"
#include "device/devicetestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

Q_DECLARE_METATYPE(Outcome::Kind)

class ModuleSessionTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DeviceFixture> fixture;

private slots:
    void init()
    {
        fixture = std::make_unique<DeviceFixture>();
        // The session waits on the real clock, as the front ends do.
        VirtualBus::SetManualClock(false);
    }
    void cleanup() { fixture.reset(); }

    void failedConnectionsComeBackAsAKindAndALine_data()
    {
        QTest::addColumn<int>("modules");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("held");
        QTest::addColumn<Outcome::Kind>("kind");
        QTest::addColumn<QString>("message");
        using Kind = Outcome::Kind;
        QTest::newRow("no module")
            << 0 << "" << false << Kind::noModule << "no Zorvek88 module found";
        QTest::newRow("two and none chosen")
            << 2 << "" << false << Kind::ambiguous << "2 modules found (%1, %2)";
        QTest::newRow("serial not found")
            << 1 << "0x01" << false << Kind::noModule << "module 0x01 not found (found: %1)";
        QTest::newRow("held by another program")
            << 1 << "" << true << Kind::noModule << "module %1 is in use by another program";
    }

    void failedConnectionsComeBackAsAKindAndALine()
    {
        QFETCH(int, modules);
        QFETCH(QString, serial);
        QFETCH(bool, held);
        QFETCH(Outcome::Kind, kind);
        QFETCH(QString, message);
        QStringList serials;
        for (int i = 0; i < modules; ++i) {
            VirtualModule& module = VirtualBus::Plug();
            VirtualBus::HoldLock(module, held);
            serials.append(QString::fromStdString(module.SerialText()));
        }
        for (const QString& plugged : serials)
            message = message.arg(plugged);
        ModuleSession session;
        const Outcome error = session.Connect(serial);
        QVERIFY(error);
        QCOMPARE(error.kind, kind);
        QCOMPARE(error.message, message);
        QVERIFY(session.Lost());
    }

    // The chosen module in any case of its serial; its values and name come
    // in; pulled out, it is lost and waits end.
    void chosenModuleAnswersUntilItIsPulledOut()
    {
        VirtualBus::Plug();
        VirtualModule& chosen = VirtualBus::Plug();
        const QString serial = QString::fromStdString(chosen.SerialText());
        ModuleSession session;
        const Outcome error = session.Connect(serial.toLower());
        QVERIFY2(!error, qPrintable(error.message));
        QCOMPARE(session.Serial(), serial);
        QVERIFY(!session.Lost());
        const Outcome read = session.ReadValues();
        QVERIFY2(read.Done(), qPrintable(read.message));
        QCOMPARE(TestedDevice().DriverSettings().DriverName, QString::fromStdString(chosen.Name()));
        VirtualBus::Unplug(chosen);
        QVERIFY(!session.WaitFor([] { return false; }, 2000));
        QVERIFY(session.Lost());
        QCOMPARE(session.ReadName().kind, Outcome::Kind::lost);
    }
};

ZORVEK_REGISTER_TEST(ModuleSessionTest)
#include "tst_modulesession.moc"
