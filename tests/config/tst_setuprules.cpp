// The setup rules of the core against the window: a settings file loaded
// into the panel and the same values put through SetupRules give the same
// record, so the command line sends and saves what the window would.

#include "config/setuprules.h"
#include "configtestsupport.h"
#include "settingsfiledialogs.h"
#include "testeddevice.h"
#include "testregistry.h"

#include <QDir>
#include <QSettings>
#include <QTest>

// Each data row is written to a settings file and loaded through the window's load button. The
// record the device then holds is compared, field by field, with the same values put through
// SetupRules.
class SetupRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void windowAndCoreHoldAndDeriveAlike_data()
    {
        QTest::addColumn<double>("blanking");
        QTest::addColumn<double>("mixedDecay");
        QTest::addColumn<double>("fixedOff");
        QTest::addColumn<double>("fullScale");
        QTest::addColumn<int>("predriverSpeed");
        QTest::newRow("on the steps") << 1.5 << 4.5 << 20.0 << 1.5 << 2;
        // Values off any step, such as 1.51 here and 0.03 below, only pass if both paths round or
        // clamp them the same way.
        QTest::newRow("odd hundredths of a blanking time") << 1.51 << 0.5 << 0.5 << 2.2 << 0;
        QTest::newRow("between half steps") << 0.03 << 3.7 << 9.2 << 0.44 << 1;
        // A mixed decay of 30.0 longer than a fixed off of 10.0 checks that both paths treat this
        // ordering of the two times alike.
        QTest::newRow("mixed decay longer than fixed off") << 5.12 << 30.0 << 10.0 << 3.0 << 3;
        QTest::newRow("the largest times") << 5.12 << 128.0 << 128.0 << 6.0 << 2;
        QTest::newRow("current between tenths") << 0.02 << 0.5 << 0.7 << 1.55 << 0;
    }

    void windowAndCoreHoldAndDeriveAlike()
    {
        QFETCH(double, blanking);
        QFETCH(double, mixedDecay);
        QFETCH(double, fixedOff);
        QFETCH(double, fullScale);
        QFETCH(int, predriverSpeed);

        QDir().mkpath("rules");
        const QString path = QDir("rules").absoluteFilePath("case.zvs");
        // Removing the file first keeps keys written for an earlier row out of this one.
        QFile::remove(path);
        {
            // The QSettings lives in its own block so its destructor writes the file to disk
            // before the window reads it.
            QSettings file(path, QSettings::IniFormat);
            file.setValue("DriverSettings/BlankingTime", blanking);
            file.setValue("DriverSettings/MixedDecayTime", mixedDecay);
            file.setValue("DriverSettings/FixedOffTime", fixedOff);
            file.setValue("DriverSettings/FullScaleCurrent", fullScale);
            file.setValue("DriverSettings/PredriverSpeed", predriverSpeed);
        }

        WindowFixture fixture;
        // The dialog hook is replaced so the load button takes this path without a dialog opening.
        SettingsFileDialogs::askOpenFileName = [&](QWidget*, const QString&, const QString&,
                                                   const QString&) { return path; };
        fixture.ui()->pbLoadSettings->click();
        const DriverSettingsRecord shown = TestedDevice().DriverSettings();

        // Copying the shown record keeps every field the test does not set equal on both sides, so
        // only the five inputs and what is derived from them can differ.
        DriverSettingsRecord core = shown;
        core.BlankingTime = blanking;
        core.MixedDecayTime = mixedDecay;
        core.FixedOffTime = fixedOff;
        core.FullScaleCurrent = fullScale;
        core.PredriverSpeed = predriverSpeed;
        // The times are held first and the codes derived afterwards, from the held values in core.
        SetupRules::HoldAsShown(core, 6.0);
        SetupRules::DeriveCodes(core);

        QCOMPARE(core.BlankingTime, shown.BlankingTime);
        QCOMPARE(core.MixedDecayTime, shown.MixedDecayTime);
        QCOMPARE(core.FixedOffTime, shown.FixedOffTime);
        QCOMPARE(core.FullScaleCurrent, shown.FullScaleCurrent);
        QCOMPARE(core.TBLANK, shown.TBLANK);
        QCOMPARE(core.TDECAY, shown.TDECAY);
        QCOMPARE(core.TOFF, shown.TOFF);
        // DTIME, TDRIVE and IDRIVE are never assigned above, so they can differ from the window's
        // only through DeriveCodes.
        QCOMPARE(core.DTIME, shown.DTIME);
        QCOMPARE(core.TDRIVE, shown.TDRIVE);
        QCOMPARE(core.IDRIVE, shown.IDRIVE);
    }
};

ZORVEK_REGISTER_TEST(SetupRulesTest)
#include "tst_setuprules.moc"
