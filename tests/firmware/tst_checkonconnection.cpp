#include "control/modulecontroller.h"
#include "control/modulesession.h"
#include "firmwaretestsupport.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>

#include <memory>

namespace {
const QString restartText = "Device firmware mismatch detected. Device FW version: 0x0119, update "
                            "version: 0x0121. Click OK to restart device and update FW.";

enum class Holder
{
    window,         // the window, which makes its controller and finds the module itself
    commandLine,    // the command line: a session, with its controller, that picks the module
    bareController, // a controller and nothing else; the enumeration tick connects
};
} // namespace

Q_DECLARE_METATYPE(Holder)

// Whoever holds the module, its firmware is checked when it connects: the
// controller installs the check on the device object, so the window, the
// command line's session and a controller alone all ask the same question.
class CheckOnConnectionTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;

private slots:
    void init()
    {
        fixture = std::make_unique<DeviceFixture>();
        QVERIFY(!TestedDevice().HasDeviceInfoCheck());
    }
    void cleanup() { fixture.reset(); }

    void everyHolderChecksTheFirmware_data()
    {
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<int>("answer");
        const int ok = QDialogButtonBox::Ok;
        const int cancel = QDialogButtonBox::Cancel;
        QTest::newRow("window, Cancel") << Holder::window << cancel;
        QTest::newRow("window, OK") << Holder::window << ok;
        QTest::newRow("command line, Cancel") << Holder::commandLine << cancel;
        QTest::newRow("command line, OK") << Holder::commandLine << ok;
        QTest::newRow("bare controller, Cancel") << Holder::bareController << cancel;
        QTest::newRow("bare controller, OK") << Holder::bareController << ok;
    }

    // An application at 0x0119: the restart question, once, before anything
    // else is asked of the module; OK restarts it and remembers it for the
    // update in its boot loader, Cancel leaves it running.
    void everyHolderChecksTheFirmware()
    {
        QFETCH(Holder, holder);
        QFETCH(int, answer);
        const bool agreed = answer == QDialogButtonBox::Ok;
        MessageBoxPrompt prompt;
        ModalAnswerer answerer(static_cast<QDialogButtonBox::StandardButton>(answer));
        VirtualModule& module = VirtualBus::Plug(FirmwareFixture::ModuleConfig(false, true, 0x19));
        const QString serial = QString::fromStdString(module.SerialText());

        std::unique_ptr<MainWindow> window;
        std::unique_ptr<ModuleController> controller;
        std::unique_ptr<ModuleSession> session;
        switch (holder) {
        case Holder::window:
            window = std::make_unique<MainWindow>(nullptr);
            UseTestedDevice(window->Controller().Device());
            UseTestedDevice(window->Controller().Device());
            TestedDevice().USBEnumTimerHandler();
            break;
        case Holder::commandLine: {
            // The session answers the question itself, as the options agreed
            // (--update-firmware --yes): no box is shown.
            session = std::make_unique<ModuleSession>(&prompt);
            UseTestedDevice(session->Controller().Device());
            session->SetAgreeToUpdate(agreed);
            // The session waits on the real clock, as the command line does.
            VirtualBus::SetManualClock(false);
            const Outcome error = session->Connect(serial);
            QVERIFY2(!error, qPrintable(error.message));
            QCOMPARE(session->Restarting(), agreed);
            QCOMPARE(session->FirmwareQuestion(), restartText);
            break;
        }
        case Holder::bareController:
            controller = std::make_unique<ModuleController>();
            UseTestedDevice(controller->Device());
            controller->SetPrompt(&prompt);
            TestedDevice().USBEnumTimerHandler();
            break;
        }

        if (holder != Holder::commandLine) {
            QCOMPARE(answerer.seen().count, 1);
            QCOMPARE(answerer.seen().title, QString("Device firmware mismatch detected."));
            QCOMPARE(answerer.seen().text, restartText);
        } else {
            QCOMPARE(answerer.seen().count, 0);
        }
        const std::vector<int> codes = module.ReceivedCodes();
        QVERIFY(!codes.empty());
        QCOMPARE(codes.front(), int(Command::getDeviceInfo));
        QCOMPARE(FirmwareFixture::Count(codes, Command::restartDevice), agreed ? 1 : 0);
        if (agreed) {
            // The restart is the first thing sent after the identity.
            QCOMPARE(codes.at(1), int(Command::restartDevice));
            QCOMPARE(TestedDevice().RememberedSerial(), serial);
        } else {
            QVERIFY(TestedDevice().RememberedSerial().isEmpty());
            QVERIFY(TestedDevice().IsConnected());
        }
        QCOMPARE(VirtualBus::IsPlugged(module), !agreed);
    }

    // The operator's own "Get device info" checks again.
    void requestedDeviceInfoIsCheckedToo()
    {
        MessageBoxPrompt prompt;
        ModuleController controller;
        UseTestedDevice(controller.Device());
        controller.SetPrompt(&prompt);
        VirtualBus::Plug(FirmwareFixture::ModuleConfig(false, true, 0x19));
        ModalAnswerer answerer(QDialogButtonBox::Cancel);
        TestedDevice().USBEnumTimerHandler();
        QCOMPARE(answerer.seen().count, 1);
        controller.RequestDeviceInfo();
        QCOMPARE(answerer.seen().count, 2);
        QCOMPARE(answerer.seen().text, restartText);
        QVERIFY(TestedDevice().IsConnected());
    }

    // A script that closes its module and opens it again: the new
    // connection is checked as the first was.
    void checkOutlivesTheSession()
    {
        MessageBoxPrompt prompt;
        VirtualModule& module = VirtualBus::Plug(FirmwareFixture::ModuleConfig(false, true, 0x19));
        const QString serial = QString::fromStdString(module.SerialText());
        VirtualBus::SetManualClock(false);
        for (int opened = 1; opened <= 2; ++opened) {
            ModuleSession session(&prompt);
            const Outcome error = session.Connect(serial);
            QVERIFY2(!error, qPrintable(error.message));
            QCOMPARE(session.FirmwareQuestion(), restartText);
            QVERIFY(!session.Restarting());
        }
    }
};

ZORVEK_REGISTER_TEST(CheckOnConnectionTest)
#include "tst_checkonconnection.moc"
