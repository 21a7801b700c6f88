// The form's boxes and lists against the field table: a settings file the
// window writes must load again, and every value the table allows must be
// one the operator can set.

#include "config/settingsfields.h"
#include "mainwindow.h"
#include "testregistry.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

class FieldRangesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> window;

private slots:
    void initTestCase() { window = std::make_unique<MainWindow>(); }
    void cleanupTestCase() { window.reset(); }

    // Each key with a box or list of its own. The current boxes' maxima are
    // the window's mode's (the table's bound). The two position limits bound
    // each other, so each has only its outer end from the table.
    void formRangesAreTheTables_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("widget");
        const QList<QPair<const char*, const char*>> rows = {
            {"StepMode", "cbStepMode"},
            {"FullScaleCurrent", "dsbFSCurrent"},
            {"IdleCurrent", "dsbIdleCurrent"},
            {"TemperatureLimit", "sbTempLimit"},
            {"ReducedCurrent", "dsbReducedCurrent"},
            {"PredriverSpeed", "cbPredriverSpeed"},
            {"DecayMode", "cbDecayMode"},
            {"BlankingTime", "dsbBlankingTime"},
            {"AdaptiveBlanking", "cbAdaptiveBlanking"},
            {"MixedDecayTime", "dsbMixedDecayTime"},
            {"FixedOffTime", "dsbFixedOffTime"},
            {"I2CAddress", "sbI2CAddress"},
            {"ModbusConfig", "cbModbusConfig"},
            {"MaxSpeed", "sbVmax"},
            {"MaxAccel", "sbAccel"},
            {"MaxDecel", "sbDecel"},
            {"PosLimitLower", "sbPosLimitLower"},
            {"PosLimitUpper", "sbPosLimitUpper"},
            {"SmallStep", "sbSmallInc"},
            {"LargeStep", "sbLargeInc"},
            {"BIN1Steps", "sbBIN1Steps"},
            {"BIN2Steps", "sbBIN2Steps"},
        };
        for (const auto& row : rows)
            QTest::newRow(row.first) << QString(row.first) << QString(row.second);
    }

    static bool OuterEndOnly(const QString& key, bool upperEnd)
    {
        return key == (upperEnd ? "PosLimitLower" : "PosLimitUpper");
    }

    void formRangesAreTheTables()
    {
        QFETCH(QString, key);
        QFETCH(QString, widget);
        const SettingsFields::Field* field = SettingsFields::Find(key);
        QVERIFY(field);
        QWidget* w = window->findChild<QWidget*>(widget);
        QVERIFY2(w, qPrintable(widget));
        const bool fixedMaximum = field->bound == SettingsFields::Bound::Fixed;
        if (auto* box = qobject_cast<QSpinBox*>(w)) {
            if (!OuterEndOnly(key, false))
                QCOMPARE(double(box->minimum()), field->minimum);
            if (fixedMaximum && !OuterEndOnly(key, true))
                QCOMPARE(double(box->maximum()), field->maximum);
        } else if (auto* box = qobject_cast<QDoubleSpinBox*>(w)) {
            QCOMPARE(box->minimum(), field->minimum);
            if (fixedMaximum)
                QCOMPARE(box->maximum(), field->maximum);
            else
                QCOMPARE(box->maximum(), field->Maximum(SettingsLimits()));
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            QVERIFY(field->isList);
            QCOMPARE(field->minimum, 0.0);
            QCOMPARE(double(list->count() - 1), field->maximum);
        } else {
            QFAIL(qPrintable(widget + " is neither a box nor a list"));
        }
    }

    // The requested speed's box holds the magnitude, its sign the direction.
    void requestedSpeedBoxIsTheMagnitude()
    {
        const SettingsFields::Field* field = SettingsFields::Find("RequestedSpeed");
        QVERIFY(field);
        auto* box = window->findChild<QSpinBox*>("sbReqSpeed");
        QVERIFY(box);
        QCOMPARE(box->minimum(), 0);
        QVERIFY(double(box->maximum()) <= field->maximum);
    }

    void nameBoxHoldsTheTablesBytes()
    {
        auto* edit = window->findChild<QLineEdit*>("leDriverName");
        QVERIFY(edit);
        QCOMPARE(double(edit->maxLength()), SettingsFields::Find("DriverName")->maximum);
    }
};

ZORVEK_REGISTER_TEST(FieldRangesTest)
#include "tst_fieldranges.moc"
