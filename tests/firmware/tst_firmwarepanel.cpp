/*
 * Drives the window's Firmware tab by clicking its buttons against a virtual module that sits in
 * its boot loader on a manual clock. Each test gets a fresh window and a connected module from
 * init, and cleanup destroys the window before it resets the bus. The checks cover the progress
 * bar at each progress signal, the commands the module received, the log pane and the device state
 * after the restart.
 */
#include "control/modulecontroller.h"
#include "firmwaretestsupport.h"
#include "mainwindow.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

// The Firmware tab of the window: its three buttons and the progress bar,
// against a virtual module in its boot loader.
class FirmwarePanelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    VirtualModule* module = nullptr;

    // The lookups go by object name and return null when the window has no such child.
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(name); }
    QProgressBar* Bar() { return window->findChild<QProgressBar*>("pbUploadStatus"); }
    QString LogPane() { return window->findChild<QPlainTextEdit*>("pteLog")->toPlainText(); }

private slots:
    void init()
    {
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
        window = std::make_unique<MainWindow>(nullptr);
        // Later TestedDevice calls reach the window's own device object, so this has to run before
        // any of them.
        UseTestedDevice(window->Controller().Device());
        module = &VirtualBus::Plug(
            FirmwareFixture::ModuleConfig(true, true, ModuleIdentity::firmwareVersionMinor));
        // One enumeration tick must connect the device; the verify stops the test if it does not.
        TestedDevice().USBEnumTimerHandler();
        QVERIFY(TestedDevice().IsConnected());
        // Forgets the commands sent while connecting, so each test sees only its own.
        module->ClearReceived();
    }

    void cleanup()
    {
        window.reset();
        VirtualBus::Reset();
    }

    void fullUpdateMovesTheProgressBar()
    {
        QProgressBar* bar = Bar();
        QCOMPARE(bar->minimum(), 256);
        QCOMPARE(bar->maximum(), 1023);
        // If the bar starts at 1023, a first recorded value of 256 shows that the update reset it.
        bar->setValue(1023); // where an earlier update left it

        QList<int> shown;
        QObject context;
        QObject::connect(&TestedDevice(), &ZorvekDRV::newFWProgressValueAvailable, &context,
                         [&] { shown.append(bar->value()); });
        Button("btnFullUpdate")->click();

        // 1023 − 256 + 1 = 768 signals, one for each value.
        QCOMPARE(shown.size(), 768);
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i], 256 + i);
        QCOMPARE(bar->value(), 1023);
        QVERIFY(LogPane().contains("All CRCs OK."));
        QCOMPARE(FirmwareFixture::Count(module->ReceivedCodes(), Command::writeSignature), 1);

        // The link notices the restart, and the module returns with the new firmware.
        QTRY_VERIFY(!TestedDevice().IsConnected());
        // On the manual clock the module comes back only after its restart delay has been stepped.
        VirtualBus::AdvanceClockUs(VirtualModule::restartDelayUs);
        QTRY_VERIFY(TestedDevice().IsConnected());
        QVERIFY(!TestedDevice().DeviceInfo().BootloaderMode);
        QVERIFY(TestedDevice().DeviceInfo().FirmwareCurrent);
    }

    void restartButton()
    {
        Button("btnRestart")->click();
        QCOMPARE(module->ReceivedCodes(), std::vector<int>{Command::restartDevice});
        QVERIFY(LogPane().endsWith("Restarting device..."));
        QVERIFY(!VirtualBus::IsPlugged(*module));
    }

    void getDeviceInfoButton()
    {
        // Clearing the log first means the text checked below comes from this click.
        window->findChild<QPlainTextEdit*>("pteLog")->clear();
        Button("btnGetDeviceInfo")->click();
        const std::vector<int> codes = module->ReceivedCodes();
        QVERIFY(!codes.empty());
        QCOMPARE(codes.front(), int(Command::getDeviceInfo));
        QVERIFY(LogPane().contains("Getting Zorvek device info..."));
        QVERIFY(TestedDevice().DeviceInfo().BootloaderMode);
    }
};

ZORVEK_REGISTER_TEST(FirmwarePanelTest)
#include "tst_firmwarepanel.moc"
