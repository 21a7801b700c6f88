// The first move of the auto-run speed slider after the panel was filled
// (at start, by applying a configuration, by reading the driver values)
// is taken like any later move: the slider, its box, the block and every
// trajectory command sent carry the new speed.

#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "motion/motiontexts.h"
#include "motionfixture.h"
#include "testeddevice.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QTest>

namespace {
enum class Filled
{
    atStart,
    configurationApplied,
    driverValuesRead
};

std::vector<std::int32_t> SentSpeeds(const MotionFixture& fixture)
{
    std::vector<std::int32_t> speeds;
    for (const auto& command : fixture.Commands(Command::writeTrajectory))
        speeds.push_back(std::int32_t(CommandLE32(command, OutputReport::trajRequestedSpeed)));
    return speeds;
}
} // namespace

class SpeedPageFirstMoveTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MotionFixture> fixture;

    // One move of the slider with the keyboard: what it shows, and the
    // speeds of the trajectory commands it sent, each the new speed.
    void MoveOnce(std::vector<std::int32_t>& sent)
    {
        Ui::MainWindow* ui = fixture->Window().ui;
        QSlider* slider = ui->hsReqSpeed;
        const int expected = qMin(slider->value() + slider->singleStep(), slider->maximum());
        fixture->ForgetCommands();
        QTest::keyClick(slider, Qt::Key_Right);

        QCOMPARE(slider->value(), expected);
        QCOMPARE(ui->sbReqSpeed->value(), expected);
        QCOMPARE(TestedDevice().Trajectory().RequestedSpeed, expected);
        QCOMPARE(ui->lblAutoRunActualSpeed->text(), MotionTexts::AutoRunSpeedText(expected));
        sent = SentSpeeds(*fixture);
        QVERIFY(!sent.empty());
        for (std::int32_t speed : sent)
            QCOMPARE(speed, expected);
    }

private slots:
    void init()
    {
        fixture = std::make_unique<MotionFixture>();
        QVERIFY(fixture->Start());
    }

    void cleanup() { fixture.reset(); }

    void firstMoveIsTaken_data()
    {
        QTest::addColumn<int>("filled");
        QTest::newRow("at start") << int(Filled::atStart);
        QTest::newRow("configuration applied") << int(Filled::configurationApplied);
        QTest::newRow("driver values read") << int(Filled::driverValuesRead);
    }

    void firstMoveIsTaken()
    {
        QFETCH(int, filled);
        Ui::MainWindow* ui = fixture->Window().ui;
        QVERIFY(ui->cbAutoUpdatePos->isChecked());
        switch (Filled(filled)) {
        case Filled::atStart:
            break;
        case Filled::configurationApplied:
            ui->cbConfigurations->setCurrentIndex(1);
            QCOMPARE(ui->cbConfigurations->currentText(), QString("Low temp configuration"));
            break;
        case Filled::driverValuesRead:
            ui->btnReadDrvValues->click();
            fixture->Step(20);
            QCOMPARE(ui->cbConfigurations->currentText(), QString("Driver values"));
            break;
        }
        QVERIFY(ui->tabSpeedMode->isEnabled());
        QVERIFY(ui->hsReqSpeed->singleStep() > 0);

        std::vector<std::int32_t> first;
        MoveOnce(first);
        if (QTest::currentTestFailed())
            return;
        // The first move sends what any later move sends.
        std::vector<std::int32_t> second;
        MoveOnce(second);
        QCOMPARE(first.size(), second.size());
    }
};

ZORVEK_REGISTER_TEST(SpeedPageFirstMoveTest)
#include "tst_speedpagefirstmove.moc"
