/*
 * Checks that exceptions thrown by slots connected to the device's signals are caught, shown to
 * the operator and logged, and that the link stays connected; it also checks the dialogs of
 * MessageBoxPrompt. Each test gets a fresh fixture with RecordingPrompt, which keeps every call as
 * text and declines every question. The exception tests connect a throwing lambda, run the one
 * timer handler that emits the signal, and disconnect the lambda again. The dialog test answers a
 * real modal box from a 1 ms timer.
 */
#include "devicetestsupport.h"
#include "messageboxprompt.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {
// Keeps what the device object would have shown the operator.
class RecordingPrompt : public OperatorPrompt
{
public:
    // Each call as kind, title and text, in the order made.
    QStringList shown;
    void information(const QString& title, const QString& text) override
    {
        shown.append("information: " + title + " | " + text);
    }
    void warning(const QString& title, const QString& text) override
    {
        shown.append("warning: " + title + " | " + text);
    }
    bool question(const QString& title, const QString& text) override
    {
        shown.append("question: " + title + " | " + text);
        return false;
    }
};
} // namespace

// Unexpected exceptions at the link's edges (here: thrown by a window
// handler the device object calls) reach the operator and the log, and the
// link carries on in the state the failure table gives.
class FailuresTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DeviceFixture> fixture;
    RecordingPrompt prompt;

private slots:
    void init()
    {
        fixture = std::make_unique<DeviceFixture>();
        prompt.shown.clear();
        TestedDevice().SetPrompt(&prompt);
    }

    void cleanup() { fixture.reset(); }

    void exceptionWhileConnecting()
    {
        VirtualBus::Plug();
        // Thrown from newDriverInfoAvailable during the enumeration tick's connect; disconnected
        // right after, so later ticks run normally.
        QMetaObject::Connection thrower =
            connect(&TestedDevice(), &ZorvekDRV::newDriverInfoAvailable,
                    [] { throw std::runtime_error("handler"); });
        TestedDevice().USBEnumTimerHandler();
        disconnect(thrower);
        const QString text = "Unexpected error occured while connecting to a device. Please try "
                             "reconnecting device.";
        QCOMPARE(prompt.shown,
                 QStringList{"information: Error connecting Zorvek device | " + text});
        // The same text goes to the prompt under its title and is the last log line.
        QCOMPARE(DeviceFixture::LogLines().last(), text);
        // What was done before the exception remains: the module is open.
        QVERIFY(TestedDevice().IsConnected());
    }

    void exceptionInTheReceiveTick()
    {
        VirtualModule& module = DeviceFixture::PlugAndConnect();
        // The first receive tick starts receiving; busy is set before the throwing tick so the
        // test can show the failure clears it.
        TestedDevice().USBRXTimerHandler();
        QVERIFY(TestedDevice().IsReceiving());
        VirtualBus::AdvanceClock(10);
        TestedDevice().SetBusy(true);
        QMetaObject::Connection thrower = connect(&TestedDevice(), &ZorvekDRV::newRTDataAvailable,
                                                  [] { throw std::runtime_error("handler"); });
        TestedDevice().USBRXTimerHandler();
        disconnect(thrower);
        const QString text = "Unexpected error occured while pull-reading from a device. Please "
                             "try reconnecting device.";
        QCOMPARE(prompt.shown, QStringList{"information: Error reading Zorvek device | " + text});
        QCOMPARE(DeviceFixture::LogLines().last(), text);
        // Receiving and busy are cleared, while the connection stays open and the module keeps
        // streaming.
        QVERIFY(!TestedDevice().IsReceiving());
        QVERIFY(!TestedDevice().IsBusy());
        QVERIFY(TestedDevice().IsConnected());
        QVERIFY(module.IsStreaming());
    }

    void withoutPromptOnlyTheLogLine()
    {
        // With no prompt, the failure still ends up as the last log line.
        TestedDevice().SetPrompt(nullptr);
        VirtualBus::Plug();
        QMetaObject::Connection thrower =
            connect(&TestedDevice(), &ZorvekDRV::newDriverInfoAvailable,
                    [] { throw std::runtime_error("handler"); });
        TestedDevice().USBEnumTimerHandler();
        disconnect(thrower);
        QVERIFY(DeviceFixture::LogLines().last().startsWith("Unexpected error occured while "
                                                            "connecting to a device."));
    }

    // The window's prompt: modal boxes without parent, with the buttons asked for.
    void messageBoxPrompt_data()
    {
        QTest::addColumn<int>("kind"); // 0 information, 1 warning, 2 question
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("icon");
        QTest::newRow("information")
            << 0 << int(QMessageBox::Ok) << true << int(QMessageBox::Information);
        QTest::newRow("warning") << 1 << int(QMessageBox::Ok) << true << int(QMessageBox::Warning);
        QTest::newRow("question OK")
            << 2 << int(QMessageBox::Ok) << true << int(QMessageBox::Information);
        QTest::newRow("question Cancel")
            << 2 << int(QMessageBox::Cancel) << false << int(QMessageBox::Information);
    }

    void messageBoxPrompt()
    {
        QFETCH(int, kind);
        QFETCH(int, button);
        QFETCH(bool, answer);
        QFETCH(int, icon);
        MessageBoxPrompt boxes;
        // Looks at the box the prompt opens, then answers it.
        QString title, text;
        int seenIcon = -1;
        int seenButtons = 0;
        int seenDefault = 0;
        int boxesSeen = 0;
        bool hadParent = true;
        // The prompt's box is modal, so its event loop runs this timer while the box is open.
        // Ticks with no modal box return at once, and after the click closes the box none is
        // found, so boxesSeen stays 1.
        QTimer look;
        look.setInterval(1);
        connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++boxesSeen;
            title = box->windowTitle();
            text = box->text();
            seenIcon = box->icon();
            seenButtons = box->standardButtons();
            QAbstractButton* defaultButton = box->defaultButton();
            // 0 when the box has no default button.
            seenDefault = defaultButton ? box->standardButton(defaultButton) : 0;
            hadParent = box->parentWidget() != nullptr;
            // Clicking the row's button closes the box and gives the prompt its answer; the box
            // must have that button.
            box->button(QMessageBox::StandardButton(button))->click();
        });
        look.start();
        // Starts true, so information and warning, which return nothing, match their rows' answer
        // of true.
        bool result = true;
        if (kind == 0)
            boxes.information("Title", "Text");
        else if (kind == 1)
            boxes.warning("Title", "Text");
        else
            result = boxes.question("Title", "Text");
        QCOMPARE(boxesSeen, 1);
        QCOMPARE(title, QString("Title"));
        QCOMPARE(text, QString("Text"));
        QCOMPARE(result, answer);
        QCOMPARE(seenIcon, icon);
        QVERIFY(!hadParent);
        if (kind == 2) {
            QCOMPARE(seenButtons, int(QMessageBox::Ok | QMessageBox::Cancel));
            // A question offers OK and Cancel, with Cancel as the default, and shows the
            // information icon.
            QCOMPARE(seenDefault, int(QMessageBox::Cancel));
        } else {
            QCOMPARE(seenButtons, int(QMessageBox::Ok));
        }
    }
};

ZORVEK_REGISTER_TEST(FailuresTest)
#include "tst_failures.moc"
