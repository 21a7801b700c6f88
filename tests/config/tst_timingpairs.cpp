// The three timing pairs as an operator uses them: a time typed into its
// box, then its slider stepped once. The record, the timing read-out, the
// settings list, the "Custom settings" entry and what the module is sent
// all follow the box, whatever was done to the pair before.

#include "config/drivercodec.h"
#include "configtestsupport.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QTest>
#include <QWheelEvent>

namespace {
enum class SliderStep
{
    arrowKey,
    pageKey,
    wheel
};

// One step of a slider the way an operator makes it; returns the position
// the step should reach.
int StepOnce(QSlider* slider, SliderStep step)
{
    switch (step) {
    case SliderStep::arrowKey:
        QTest::keyClick(slider, Qt::Key_Right);
        return slider->value();
    case SliderStep::pageKey:
        QTest::keyClick(slider, Qt::Key_PageUp);
        return slider->value();
    case SliderStep::wheel: {
        // One notch up moves a slider by its single step.
        const QPointF centre(slider->width() / 2.0, slider->height() / 2.0);
        QWheelEvent notch(centre, slider->mapToGlobal(centre.toPoint()), QPoint(),
                          QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(slider, &notch);
        return slider->value();
    }
    }
    return slider->value();
}

// Replaces the box's text by typing, as the keyboard does; Enter takes it.
void TypeInto(QDoubleSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}
} // namespace

class TimingPairsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> fixture;
    Ui::MainWindow* ui = nullptr;
    VirtualModule* module = nullptr;

    QString StoredCustomSettings() const
    {
        const int custom = ui->cbConfigurations->findText("Custom settings");
        return custom >= 0 ? fixture->Configurations().Texts().at(custom) : QString();
    }

private slots:
    void init()
    {
        fixture = std::make_unique<WindowFixture>();
        ui = fixture->ui();
        module = &WindowFixture::PlugAndConnect();
        QVERIFY(TestedDevice().IsConnected());
        WindowFixture::TakeReplies();
        ui->cbEnableAdvancedDriverSetup->click();
        ui->cbAutoApplyChanges->setChecked(true);
        module->ClearReceived();
    }

    void cleanup() { fixture.reset(); }

    void typedTimeThenOneSliderStep_data()
    {
        QTest::addColumn<QString>("spinName");
        QTest::addColumn<QString>("sliderName");
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("typedPosition");
        QTest::addColumn<double>("stepUs");  // time of one slider position
        QTest::addColumn<QString>("format"); // as the label shows the time
        QTest::addColumn<int>("step");

        const struct
        {
            const char* pair;
            const char* spin;
            const char* slider;
            const char* label;
            const char* typed;
            int position;
            double stepUs;
            const char* format;
        } pairs[] = {
            {"blanking", "dsbBlankingTime", "hsBlankingTime", "lblTblank", "1.50", 74, 0.02,
             "%0.2fus"},
            {"fixed off", "dsbFixedOffTime", "hsFixedOffTime", "lblToff", "20.5", 40, 0.5,
             "%0.1fus"},
            {"mixed decay", "dsbMixedDecayTime", "hsMixedDecayTime", "lblTdecay", "4.5", 8, 0.5,
             "%0.1fus"},
        };
        const struct
        {
            const char* name;
            SliderStep step;
        } steps[] = {{"arrow key", SliderStep::arrowKey},
                     {"page key", SliderStep::pageKey},
                     {"wheel", SliderStep::wheel}};
        for (const auto& pair : pairs)
            for (const auto& step : steps)
                QTest::addRow("%s, %s", pair.pair, step.name)
                    << pair.spin << pair.slider << pair.label << pair.typed << pair.position
                    << pair.stepUs << pair.format << int(step.step);
    }

    void typedTimeThenOneSliderStep()
    {
        QFETCH(QString, spinName);
        QFETCH(QString, sliderName);
        QFETCH(QString, labelName);
        QFETCH(QString, typed);
        QFETCH(int, typedPosition);
        QFETCH(double, stepUs);
        QFETCH(QString, format);
        QFETCH(int, step);
        MainWindow& window = fixture->Window();
        auto* spin = window.findChild<QDoubleSpinBox*>(spinName);
        auto* slider = window.findChild<QSlider*>(sliderName);
        auto* label = window.findChild<QLabel*>(labelName);
        QVERIFY(spin && slider && label);

        TypeInto(spin, typed);
        QCOMPARE(spin->value(), typed.toDouble());
        QCOMPARE(slider->value(), typedPosition);
        QCOMPARE(label->text(), QString::asprintf(qPrintable(format), typed.toDouble()));
        module->ClearReceived();

        const int position = StepOnce(slider, SliderStep(step));
        QVERIFY(position > typedPosition);
        const double time = (position + 1) * stepUs;
        QCOMPARE(spin->value(), time);

        // The read-out, the record and the stored entry have the new time.
        const QString shown = QString::asprintf(qPrintable(format), time);
        QCOMPARE(label->text(), shown);
        const QStringList readout = ui->pteRegistersValues->toPlainText().split('\n');
        QCOMPARE(readout.value(4), TestedDevice().DrvSettings2List());
        QCOMPARE(StoredCustomSettings(), "Custom settings;" + TestedDevice().DrvSettings2List());
        QCOMPARE(ui->cbConfigurations->currentText(), QString("Custom settings"));
        const DriverSettingsRecord& s = TestedDevice().DriverSettings();
        const QList<double> times = {s.BlankingTime, s.FixedOffTime, s.MixedDecayTime};
        const QList<int> codes = {s.TBLANK, s.TOFF, s.TDECAY};
        const int pair =
            QStringList{"dsbBlankingTime", "dsbFixedOffTime", "dsbMixedDecayTime"}.indexOf(
                spinName);
        QCOMPARE(times[pair], time);
        QCOMPARE(codes[pair], position);

        // One write of the values for the one step, with the stepped code.
        const auto writes = module->ReceivedCodes();
        QCOMPARE(writes, std::vector<int>{Command::writeDriverValues});
        const VirtualModule::DriverValues& values = module->WorkingDriverValues();
        const int registerOf[] = {DriverCodec::Reg::BLANK, DriverCodec::Reg::OFF,
                                  DriverCodec::Reg::DECAY};
        QCOMPARE(int(values.registers[registerOf[pair]] & 0xFF), position);
    }
};

ZORVEK_REGISTER_TEST(TimingPairsTest)
#include "tst_timingpairs.moc"
