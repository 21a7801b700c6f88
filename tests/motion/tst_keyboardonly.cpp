#include "mainwindow.h"
#include "motionfixture.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {
constexpr int maxTabPresses = 300;

std::int32_t TargetOf(const VirtualModule::ReceivedCommand& command)
{
    return std::int32_t(CommandLE32(command, OutputReport::trajTargetPosition));
}

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}
} // namespace

// The operator's whole round on the keyboard alone, against a connected
// virtual module: only key presses, as the focus takes them, and what the
// module received.
class KeyboardOnlyTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MotionFixture> fixture;
    Ui::MainWindow* ui = nullptr;

    QWidget* Focus() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &fixture->Window();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus(), key, modifiers);
    }

    // Tab until target has the focus; false when it never comes.
    bool TabTo(QWidget* target)
    {
        for (int i = 0; i < maxTabPresses && QApplication::focusWidget() != target; ++i)
            Press(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }

    // Replaces the focused box's text by typing, without Enter.
    void TypeOver(const QString& text)
    {
        Press(Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focus(), text);
    }

    void StopKey() { Press(Qt::Key_Period, Qt::ControlModifier); }

    // Answers the next modal box with Enter, as the operator would.
    static void EnterOnNextBox()
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                poll->deleteLater();
                poll->stop();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        poll->start(0);
    }

    void Activate()
    {
        fixture->Window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture->Window()));
    }

private slots:
    void initTestCase()
    {
        fixture = std::make_unique<MotionFixture>();
        QVERIFY(fixture->Start());
        ui = fixture->Window().ui;
        fixture->Window().show();
        Activate();
    }

    void cleanupTestCase() { fixture.reset(); }

    void writesADriverValue()
    {
        Press(Qt::Key_I, Qt::AltModifier);
        QCOMPARE(ui->tabMainTab->currentWidget(), ui->tabDriverSetup);
        QVERIFY(TabTo(ui->sbTempLimit));
        TypeOver("70");
        Press(Qt::Key_Return);
        fixture->ForgetCommands();

        Press(Qt::Key_W, Qt::AltModifier);

        // A mnemonic presses its button as a click shows it: down, then up after a moment.
        QTRY_VERIFY(!fixture->Commands(Command::writeDriverValues).empty());
        QCOMPARE(int(fixture->Module().WorkingDriverValues().temperatureLimit), 70);
    }

    // Step mode: a typed max speed, End on the speed slider sent once when
    // let go, then the Stop key.
    void stepSpeedThenStop()
    {
        Press(Qt::Key_T, Qt::AltModifier);
        QCOMPARE(ui->tabMainTab->currentWidget(), ui->tabStepDirControl);
        QVERIFY(TabTo(ui->sbMaxStepSpeed));
        TypeOver("5000");
        Press(Qt::Key_Return);
        QCOMPARE(ui->lblMaxStepSpeed->text(), QString("5000"));
        QVERIFY(TabTo(ui->hsStepSpeed));
        fixture->ForgetCommands();

        QTest::keyPress(Focus(), Qt::Key_End);
        QVERIFY(fixture->Commands(Command::setStepFrequency).empty());
        QTest::keyRelease(Focus(), Qt::Key_End);
        const auto sent = fixture->Commands(Command::setStepFrequency);
        QCOMPARE(int(sent.size()), 1);
        QVERIFY(CommandLE32(sent[0], OutputReport::stepPeriod) != OutputReport::stepPeriodStop);
        QCOMPARE(ui->lblFrequency->text(), QString("5000"));
        fixture->Step(50);
        QVERIFY(ui->rbMode_2->isChecked());
        fixture->ForgetCommands();

        StopKey();

        // As the tab's Stop button does: the slider to 0, and its stop once more.
        const auto stop = fixture->Commands(Command::setStepFrequency);
        QVERIFY(!stop.empty());
        for (const auto& command : stop)
            QCOMPARE(CommandLE32(command, OutputReport::stepPeriod), OutputReport::stepPeriodStop);
        QCOMPARE(ui->hsStepSpeed->value(), 0);
    }

    // Position mode: a target typed with auto update goes out once, whole;
    // the Stop key stops the trajectory and drops a number typed after it.
    void typedTargetThenStop()
    {
        Press(Qt::Key_A, Qt::AltModifier);
        QCOMPARE(ui->tabMainTab->currentWidget(), ui->tabPositionControl);
        QVERIFY(ui->cbAutoUpdatePos->isChecked());
        QVERIFY(TabTo(ui->sbFinPos));
        fixture->ForgetCommands();

        TypeOver("1000");
        QVERIFY(fixture->Commands(Command::writeTrajectory).empty());
        Press(Qt::Key_Return);

        const auto sent = fixture->Commands(Command::writeTrajectory);
        QVERIFY(!sent.empty());
        for (const auto& command : sent)
            QCOMPARE(TargetOf(command), 1000);
        fixture->Step(100);
        QVERIFY(ui->rbMode_4->isChecked());
        QVERIFY(fixture->Module().Motion().trajectory.target == 1000);
        fixture->ForgetCommands();

        TypeOver("2000");
        StopKey();
        Press(Qt::Key_Tab);

        QCOMPARE(fixture->Codes(), (std::vector<int>{Command::stopTrajectory}));
        QCOMPARE(ui->sbFinPos->value(), 1000);
    }

    // PWM mode: switched on with the keyboard (its box answered with Enter),
    // a typed duty goes out whole, the Stop key sets both duties to 0.
    void typedDutyThenStop()
    {
        Press(Qt::Key_M, Qt::AltModifier);
        QCOMPARE(ui->tabMainTab->currentWidget(), ui->tabPWMControl);
        QVERIFY(TabTo(ui->gbPWMControl));
        EnterOnNextBox();
        Press(Qt::Key_Space);
        QVERIFY(ui->gbPWMControl->isChecked());
        Activate();
        fixture->Step(50);
        QVERIFY(ui->rbMode_3->isChecked());
        QVERIFY(TabTo(ui->sbPWM_A));
        fixture->ForgetCommands();

        TypeOver("50");
        QVERIFY(fixture->Commands(Command::writePWM).empty());
        Press(Qt::Key_Return);

        const auto sent = fixture->Commands(Command::writePWM);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(int(sent[0].report[OutputReport::pwmAForward]), 50);
        fixture->ForgetCommands();

        StopKey();

        const auto stop = fixture->Commands(Command::writePWM);
        QCOMPARE(int(stop.size()), 1);
        for (int position : {OutputReport::pwmAForward, OutputReport::pwmAReverse,
                             OutputReport::pwmBForward, OutputReport::pwmBReverse})
            QCOMPARE(int(stop[0].report[position]), 0);
        QCOMPARE(ui->sbPWM_A->value(), 0);
    }

    // The live values as a screen reader reads them follow the module.
    void liveValuesAsText()
    {
        fixture->Module().LiveValues().SetVoltage(24.0);
        fixture->Step(2000);
        QCOMPARE(AccessibleName(ui->lcdVoltage), QString("Voltage 24.0 V"));
        QVERIFY(AccessibleName(ui->lcdTemperature).startsWith("Temperature "));
        QVERIFY(ui->lblMotorCurrent->text().startsWith("Motor current "));
        QVERIFY(ui->lblMotorCurrent->text().endsWith(" A"));
    }
};

ZORVEK_REGISTER_TEST(KeyboardOnlyTest)
#include "tst_keyboardonly.moc"
