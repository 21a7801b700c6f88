/*
 * Checks the texts MotionTexts builds from values, which are the auto-run speed text and the two
 * PWM lines, each row fed from the data functions.
 */
#include "motion/motiontexts.h"
#include "testregistry.h"

#include <QTest>

// The panels' texts from their values.
class MotionTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void autoRunSpeed_data()
    {
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "AcSp: 0";
        QTest::newRow("1000") << qint64(1000) << "AcSp: 1000";
        QTest::newRow("-1000") << qint64(-1000) << "AcSp: -1000";
        // A request of 70000 shows as 70588, while 1000 and 100000 show unchanged.
        QTest::newRow("70000") << qint64(70000) << "AcSp: 70588";
        QTest::newRow("-70000") << qint64(-70000) << "AcSp: -70588";
        QTest::newRow("100000") << qint64(100000) << "AcSp: 100000";
        QTest::newRow("clock rate") << qint64(4800000) << "AcSp: 4800000";
        // Requests above 4800000 show as 0, and so does the -6000000 row below.
        QTest::newRow("above the clock") << qint64(4800001) << "AcSp: 0";
        QTest::newRow("max speed") << qint64(-6000000) << "AcSp: 0";
    }

    void autoRunSpeed()
    {
        QFETCH(qint64, requested);
        QFETCH(QString, text);
        QCOMPARE(MotionTexts::AutoRunSpeedText(requested), text);
    }

    void pwmLines_data()
    {
        QTest::addColumn<QList<int>>("values"); // duty A, B, F, A fwd, A rev, B fwd, B rev, actual
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("timer");
        // Duty 50 on A goes to A forward, and duty −30 on B goes to B reverse as 30; the other two
        // timer values are 0.
        QTest::newRow("50, -30") << QList<int>{50, -30, 20000, 50, 0, 0, 30, 20000}
                                 << "PWM A:   50%, PWM B:  -30%, Freq: 20000 Hz"
                                 << "TMR_A:   50,    0, TMR_B:    0,   30, Actual Freq: 20000 Hz";
        // A negative duty fills the reverse count, and the actual frequency, 80000, is printed
        // apart from the requested 70000.
        QTest::newRow("-100, 0") << QList<int>{-100, 0, 70000, 0, 100, 0, 0, 80000}
                                 << "PWM A: -100%, PWM B:    0%, Freq: 70000 Hz"
                                 << "TMR_A:    0,  100, TMR_B:    0,    0, Actual Freq: 80000 Hz";
    }

    void pwmLines()
    {
        QFETCH(QList<int>, values);
        const QList<int> v = values;
        PWMSettingsRecord pwm;
        // The fields are filled from the row in the order the column comment gives.
        pwm.DutyA = v[0];
        pwm.DutyB = v[1];
        pwm.Frequency = v[2];
        pwm.AForward = v[3];
        pwm.AReverse = v[4];
        pwm.BForward = v[5];
        pwm.BReverse = v[6];
        pwm.ActualFrequency = v[7];
        QFETCH(QString, request);
        // Each number is right-aligned to four places, so 50 shows as "  50" and -100 fills the
        // width.
        QCOMPARE(MotionTexts::PWMRequestLine(pwm), request);
        QFETCH(QString, timer);
        QCOMPARE(MotionTexts::PWMTimerLine(pwm), timer);
    }
};

ZORVEK_REGISTER_TEST(MotionTextsTest)
#include "tst_motiontexts.moc"
