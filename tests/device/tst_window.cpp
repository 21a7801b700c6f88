#include "devicetestsupport.h"
#include "mainwindow.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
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

    void windowAttachesAndDetaches()
    {
        for (int round = 0; round < 2; ++round) {
            auto window = std::make_unique<MainWindow>(nullptr);
            QCOMPARE(zorvekDrv.AttachedLogger(), window->logger);
            QVERIFY(zorvekDrv.AttachedPrompt() != nullptr);
            QVERIFY(zorvekDrv.IsWatchingBus());
            QCOMPARE(zorvekDrv.BusWatchIntervalMs(), ZorvekDRV::enumPeriodMs);
            QVERIFY(!zorvekDrv.IsReceiving());
            window.reset();
            QVERIFY(!zorvekDrv.IsWatchingBus());
            QVERIFY(zorvekDrv.AttachedLogger() == nullptr);
            QVERIFY(zorvekDrv.AttachedPrompt() == nullptr);
        }
    }

    // Started with a module plugged in, the window's timers find it and the
    // log shows the handshake; closing the window closes the module quietly.
    void windowTimersConnectAndStream()
    {
        VirtualModule& module = VirtualBus::Plug();
        VirtualBus::SetManualClock(false);
        auto window = std::make_unique<MainWindow>(nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(module.IsStreaming(), 5000);
        QVERIFY(zorvekDrv.IsConnected());
        QTRY_VERIFY_WITH_TIMEOUT(zorvekDrv.RTData().PowerOK, 5000);
        window.reset();
        QVERIFY(!zorvekDrv.IsConnected());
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
        zorvekDrv.StopWatchingBus(); // the test drives the ticks itself
        zorvekDrv.USBEnumTimerHandler();
        VirtualBus::AdvanceClock(10);
        zorvekDrv.USBRXTimerHandler();
        QCOMPARE(zorvekDrv.RTData().DriverMode, mode);
        module.ClearReceived();

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &escape);
        QCOMPARE(module.ReceivedCodes(), stops ? std::vector<int>{178} : std::vector<int>{});
        QCOMPARE(window->ui->pteLog->toPlainText().contains("Stop trajectory..."), stops);
    }
};

ZORVEK_REGISTER_TEST(WindowWiringTest)
#include "tst_window.moc"
