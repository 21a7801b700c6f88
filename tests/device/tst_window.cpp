#include "control/modulecontroller.h"
#include "devicetestsupport.h"
#include "mainwindow.h"
#include "testeddevice.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

// The window's side of the device object: timers, logger, prompt, the
// Escape key, and letting go of all of it when the window closes.
class WindowWiringTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<DeviceFixture>(); }
    void cleanup() { fixture.reset(); }

    // Each window has a device object of its own, which goes with it.
    void windowAttachesAndDetaches()
    {
        for (int round = 0; round < 2; ++round) {
            auto window = std::make_unique<MainWindow>(nullptr);
            ZorvekDRV& device = window->Controller().Device();
            QVERIFY(&device != &TestedDevice());
            QCOMPARE(device.AttachedLogger(), window->logger);
            QVERIFY(device.AttachedPrompt() != nullptr);
            QVERIFY(device.IsWatchingBus());
            QCOMPARE(device.BusWatchIntervalMs(), ZorvekDRV::enumPeriodMs);
            QVERIFY(!device.IsReceiving());
            const QPointer<ZorvekDRV> held(&device);
            window.reset();
            QVERIFY(held.isNull());
        }
    }

    // Started with a module plugged in, the window's timers find it and the
    // log shows the handshake; closing the window closes the module quietly.
    void windowTimersConnectAndStream()
    {
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::SetManualClock(false);
        auto window = std::make_unique<MainWindow>(nullptr);
        UseTestedDevice(window->Controller().Device());
        QTRY_VERIFY_WITH_TIMEOUT(module.IsStreaming(), 5000);
        QVERIFY(TestedDevice().IsConnected());
        QTRY_VERIFY_WITH_TIMEOUT(TestedDevice().RTData().PowerOK, 5000);
        window.reset();
        QCOMPARE(VirtualBus::OpenHandles(module), 0);
    }

    void escapeStopsOnlyATrajectory_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("stops");
        QTest::newRow("trajectory") << int(DriverMode::trajectory) << true;
        QTest::newRow("step/dir") << int(DriverMode::stepDir) << false;
        QTest::newRow("auto run") << int(DriverMode::autoRun) << false;
    }

    void escapeStopsOnlyATrajectory()
    {
        QFETCH(int, mode);
        QFETCH(bool, stops);
        VirtualModule& module = VirtualBus::Plug();
        module.LiveValues().mode = std::uint8_t(mode);
        auto window = std::make_unique<MainWindow>(nullptr);
        UseTestedDevice(window->Controller().Device());
        TestedDevice().StopWatchingBus(); // the test drives the ticks itself
        TestedDevice().USBEnumTimerHandler();
        VirtualBus::AdvanceClock(10);
        TestedDevice().USBRXTimerHandler();
        QCOMPARE(TestedDevice().RTData().DriverMode, mode);
        module.ClearReceived();

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &escape);
        QCOMPARE(module.ReceivedCodes(), stops ? std::vector<int>{178} : std::vector<int>{});
        QCOMPARE(window->ui->pteLog->toPlainText().contains("Stop trajectory..."), stops);
    }
};

ZORVEK_REGISTER_TEST(WindowWiringTest)
#include "tst_window.moc"
