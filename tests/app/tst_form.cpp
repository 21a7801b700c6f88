/*
 * Checks the main window's designer form with Qt Test by building two windows once and comparing
 * widgets against expected rows. widgetKinds and tabPages look widgets up by object name in the
 * full MainWindow. The other tests read the bare form through the Ui::MainWindow pointers. Most
 * checks pair a _data method, which adds one column per attribute and one row per widget, with a
 * test that fetches the row and compares. Shown and Items turn captions and combo entries into
 * plain strings. Both windows live for the whole run and slots run in declaration order, so a test
 * that changes the bare form sets it back before it ends.
 */
#include "mainwindow.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

// The main window form. Object names, kinds and captions are checked on the
// window the operator gets; values, states and item lists on a bare copy of
// the form, so that the start-up code of the panels cannot hide a wrong
// default in the form.
class FormTest : public QObject
{
    Q_OBJECT

private:
    // The full window with its constructor's start-up code run; owned here and destroyed in
    // cleanupTestCase.
    std::unique_ptr<MainWindow> window;
    // Hosts only what setupUi builds, so no panel start-up code touches these widgets.
    std::unique_ptr<QMainWindow> formWindow;
    // Pointers into formWindow's widget tree; they are only valid while formWindow lives.
    Ui::MainWindow form;

    // Recursive search by object name; returns nullptr when nothing matches, which callers check
    // with QVERIFY or qobject_cast.
    QWidget* WindowWidget(const QString& name) { return window->findChild<QWidget*>(name); }
    // Same lookup on the bare form, for checks that must see designer defaults untouched by
    // start-up code.
    QWidget* FormWidget(const QString& name) { return formWindow->findChild<QWidget*>(name); }

    // A caption as it reads: the '&' that marks a mnemonic is not shown, "&&" shows one '&'.
    static QString Shown(const QString& text)
    {
        // Example: "&Run" skips the '&' and appends 'R', giving "Run"; "A&&B" skips the first '&'
        // and appends the second, giving "A&B".
        QString shown;
        for (int i = 0; i < text.size(); ++i) {
            // A lone '&' at the very end is kept, because there is no following character to show
            // instead.
            if (text[i] == '&' && i + 1 < text.size())
                ++i;
            shown += text[i];
        }
        return shown;
    }

    // Item texts in index order; an empty box gives an empty list.
    static QStringList Items(const QComboBox* box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }

private slots:
    // Runs once before the first test, so every test shares these two windows and sees what
    // earlier tests left in them.
    void initTestCase()
    {
        // The pictures are not in the test's working directory: the window
        // must open all the same.
        window = std::make_unique<MainWindow>();
        // setupUi on a plain QMainWindow gives the same widget tree with only the properties the
        // form sets.
        formWindow = std::make_unique<QMainWindow>();
        form.setupUi(formWindow.get());
    }

    // Runs after the last test; the window is destroyed before the bare form.
    void cleanupTestCase()
    {
        window.reset();
        formWindow.reset();
    }

    // One row per widget, tagged with its object name; a null caption and orientation 0 mean that
    // check is skipped for the row.
    void widgetKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("caption"); // null: not a fixed caption
        QTest::addColumn<int>("orientation"); // sliders only

        // The defaults let most rows give only a name and a class.
        const auto row = [](const char* name, const char* kind, const QString& caption = QString(),
                            int orientation = 0) {
            QTest::newRow(name) << QString(name) << QByteArray(kind) << caption << orientation;
        };
        // Class names are compared with metaObject()->className(), which is the most-derived
        // class, so a subclass of the expected class fails its row.
        const char* frame = "QFrame";
        const char* label = "QLabel";
        const char* button = "QPushButton";
        const char* check = "QCheckBox";
        const char* combo = "QComboBox";
        const char* spin = "QSpinBox";
        const char* dspin = "QDoubleSpinBox";
        const char* slider = "QSlider";
        const char* dial = "QDial";
        const char* group = "QGroupBox";
        const char* pane = "QPlainTextEdit";
        const char* radio = "QRadioButton";
        const char* tabs = "QTabWidget";
        // Stored as int so the column can use 0 for "not a slider"; Qt::Horizontal is 1 and
        // Qt::Vertical is 2, so neither equals 0.
        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;

        // Status header
        row("frame", frame);
        row("frm", frame);
        row("frmStatus", frame);
        // Captions are compared after Shown, so mnemonic markers in the form do not change the
        // expected text.
        row("lblAiTq_8", label, "Voltage / V");
        row("lblAiTq_9", label, "Temperature / degC");
        row("lcdVoltage", "QLCDNumber");
        row("lcdTemperature", "QLCDNumber");
        row("lblDriverStatus", label, "Driver status");
        row("lblFaultsStatus", label, "No faults detected");
        // Side tabs
        row("frame_6", frame);
        row("tabWidget_2", tabs);
        row("groupBox_7", group, "Input statuses");
        // The caption is compared exactly as it reads, letter for letter.
        row("cbInpBootloaderOverride", check, "Booloader override");
        row("cbInpSleep", check, "Enable axis / SLEEP");
        row("cbInpStep", check, "Step IN / AIN1");
        row("cbInpDir", check, "Dir IN / AIN2");
        row("cbInpBin1", check, "BIN1");
        row("cbInpBin2", check, "BIN2");
        row("cbInpEndSwitch", check, "End switch");
        row("groupBox_8", group, "Mode");
        row("rbMode", radio, "Default (ext Step/Dir)");
        row("btnSetDefault", button, "Set");
        row("rbMode_2", radio, "Step/Dir");
        row("rbMode_3", radio, "DC motor (2x)");
        row("rbMode_4", radio, "Trajectory");
        row("rbMode_5", radio, "BINx Up/Down");
        row("rbMode_6", radio, "Speed / Auto run mode");
        row("btnRunStop", button, "Run");
        row("btnGetDeviceInfo", button, "Get device info");
        row("btnRestart", button, "Restart");
        row("gbFWUpdate", group, "Firmware update");
        row("btnFullUpdate", button, "Full update");
        row("pbUploadStatus", "QProgressBar");
        row("frame_7", frame);
        row("pteFWLog", pane);
        // Main tabs; driver setup
        row("frame_2", frame);
        row("tabMainTab", tabs);
        row("groupBox_3", group, "Basic driver setup");
        row("frame_3", frame);
        row("btnReadDrvValues", button, "Read values from driver");
        row("btnWriteDrvValues", button, "Write values to driver");
        row("pbLoadSettings", button, "Load settings from file");
        row("pbSaveSettings", button, "Save settings to file");
        row("cbAutoApplyChanges", check, "Auto apply changes on change");
        row("cbEnableAdvancedDriverSetup", check, "Enable advanced driver setup");
        row("label_3", label, "Configuration");
        row("cbConfigurations", combo);
        row("label_4", label, "Step mode");
        row("cbStepMode", combo);
        row("cbDCMotorMode", check, "DC motor mode");
        row("label", label, "Full-scale current");
        row("dsbFSCurrent", dspin);
        row("label_5", label, "A");
        row("cbEnableBINxUpDown", check, "Enable BINx buttons");
        row("label_2", label, "Idle current");
        row("dsbIdleCurrent", dspin);
        row("label_6", label, "A");
        row("cbEnableAutoRun", check, "Enable Auto run");
        row("label_9", label, "Temperature limit");
        row("sbTempLimit", spin);
        // The degree sign is built with QString::fromUtf8, so the expected caption holds the
        // character itself rather than raw bytes.
        row("label_8", label, QString::fromUtf8("°C"));
        row("label_11", label, "I2C/Modbus address");
        row("sbI2CAddress", spin);
        row("label_10", label, "Reduced current");
        row("dsbReducedCurrent", dspin);
        row("label_7", label, "A");
        row("label_14", label, "Modbus config.");
        row("cbModbusConfig", combo);
        row("label_13", label, "Driver name");
        row("leDriverName", "QLineEdit");
        row("gbAdvancedDriverSetup", group, "Advanced driver setup");
        row("label_28", label, "Predriver speed");
        row("cbPredriverSpeed", combo);
        row("label_26", label, "Decay mode");
        row("cbDecayMode", combo);
        row("label_24", label, "Blanking time");
        row("label_29", label, "us");
        row("dsbBlankingTime", dspin);
        row("hsBlankingTime", slider, QString(), h);
        row("label_23", label, "Adaptive blanking");
        row("cbAdaptiveBlanking", combo);
        row("label_25", label, "Mixed decay time");
        row("label_31", label, "us");
        row("dsbMixedDecayTime", dspin);
        row("hsMixedDecayTime", slider, QString(), h);
        row("label_27", label, "Fixed off time");
        row("label_32", label, "us");
        row("dsbFixedOffTime", dspin);
        row("hsFixedOffTime", slider, QString(), h);
        row("frame_4", frame);
        // No caption is given, so only the class of these labels is checked; their content is not
        // fixed in the form.
        row("label_30", label);
        row("lblTon", label);
        row("lblTdecay", label);
        row("lblToff", label);
        row("lblTblank", label);
        row("groupBox_4", group, "Faults");
        row("pteFaults", pane);
        row("btnResetFaults", button, "Reset faults");
        row("cbAutoResetFaultsOnEnableToggle", check, "Auto reset on Enable ON toggle");
        row("pteRegistersValues", pane);
        // Step control
        row("gbStepMode", group, "Step control");
        row("lblFrequency_3", label, "Max speed (steps/s)");
        row("lblMaxStepSpeed", label);
        row("dialMaxStepSpeed", dial);
        row("sbMaxStepSpeed", spin);
        row("btnSetFrequency", button, "Set frequency");
        row("btnStopStepDir", button, "Stop");
        row("cbAutoUpdate", check, "Auto update");
        row("cbAutoStop", check, "Auto stop");
        row("lblFrequency_2", label, "Speed (steps/s)");
        row("lblFrequency", label);
        row("lblPR", label);
        row("hsStepSpeed", slider, QString(), h);
        row("dialStepSpeed", dial);
        // Auto control
        row("frame_9", frame);
        row("PositionPlot", "LiveChart"); // a QCustomPlot that paints opaque
        row("frame_12", frame);
        row("lblAiTq_14", label, "Upper limit");
        row("sbPosLimitUpper", spin);
        row("vsFinPos", slider, QString(), v);
        row("sbPosLimitLower", spin);
        row("lblAiTq_13", label, "Lower limit");
        row("frame_10", frame);
        row("frame_13", frame);
        row("gbSpeedProfile", group, "Speed profile");
        row("lblAiTq_5", label, "Max speed");
        row("sbVmax", spin);
        row("lblAiTq_6", label, "Acceleration");
        row("sbAccel", spin);
        row("lblAiTq_7", label, "Deceleration");
        row("sbDecel", spin);
        row("lblTrajCalcTickRate", label);
        row("cbAutoUpdatePos", check, "Auto update");
        row("btnWriteTraj", button, "Send data");
        row("btnClearPosGraph", button, "Clear chart");
        row("gbPositionControl", group, "Position control");
        row("lblAiTq_3", label, "Final position");
        row("sbFinPos", spin);
        row("lblAiTq_4", label, "Current position");
        row("sbCurPos", spin);
        row("lblAiTq_10", label, "Current speed");
        row("sbCurSpeed", spin);
        row("cbEnableEndSwitch", check, "Enable end switch/Run-Stop");
        row("cbNCTypeEndSwitch", check, "NC type switch");
        row("btnZeroCurPos", button, "Set zero");
        row("btnStopTraj", button, "Stop");
        row("frame_5", frame);
        row("tabNavigation", tabs);
        row("frame_11", frame);
        row("btnLargDec", button, "<<");
        row("btnSmallDec", button, "<");
        row("btnSmallInc", button, ">");
        row("btnLargInc", button, ">>");
        row("lblAiTq_12", label, "Small inc");
        row("sbSmallInc", spin);
        row("lblAiTq_11", label, "Large inc");
        row("sbLargeInc", spin);
        row("cbEnableBINxButtonsPosCtrl", check, "Enable BINx buttons");
        row("lblAiTq_15", label, "BIN1 steps");
        row("sbBIN1Steps", spin);
        row("btnTestBIN1", button, "Test BIN1");
        row("lblAiTq_16", label, "BIN2 steps");
        row("sbBIN2Steps", spin);
        row("btnTestBIN2", button, "Test BIN2");
        row("cbEnableAutoRunPosCtrl", check, "Enable Auto run");
        row("cbInvDirection", check, "Invert direction");
        row("lblAiTq_25", label, "Requested speed");
        row("sbReqSpeed", spin);
        row("lblAutoRunActualSpeed", label);
        row("hsReqSpeed", slider, QString(), h);
        // DC motor control
        row("gbPWMControl", group, "Enable DC motor control");
        row("lblFrequency_5", label, "PWM / %");
        row("frame_14", frame);
        row("frame_15", frame);
        // The '\n' between letters makes the caption read one letter per line; Shown passes
        // newlines through unchanged.
        row("lblFrequency_7", label, "C\nh\na\nn\nn\ne\nl\n \nA");
        row("lblFrequency_8", label, "C\nh\na\nn\nn\ne\nl\n \nB");
        row("vsPWM_A", slider, QString(), v);
        row("vsPWM_B", slider, QString(), v);
        row("sbPWM_A", spin);
        row("sbPWM_B", spin);
        // The caption is compared exactly, with the space inside the parentheses.
        row("lblFrequency_6", label, "PWM frequency ( Hz)");
        row("dialPWMFreq", dial);
        row("sbPWMFreq", spin);
        row("cbAutoUpdatePWMs", check, "Auto update");
        row("btnSetPWM", button, "Set PWMs");
        row("btnStopPWM", button, "Stop");
        row("ptePWMValues", pane);
        // Log charts, log, about, connection diagrams
        row("TempPlot", "LiveChart");
        row("btnClearTempLog", button, "Clear Temperature Log Data");
        row("lblMotorCurrent", label);
        row("pteLog", pane);
        row("frame_8", frame);
        row("lblLogo", label);
        row("label_12", label);
        row("lblVisitUs", label);
        row("pteAbout", pane);
        row("lblLogo_2", label);
    }

    // Runs on the full window, so it checks what the operator gets after start-up code has run.
    void widgetKinds()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, kind);
        QFETCH(QString, caption);
        QFETCH(int, orientation);

        // Requiring exactly one match fails a duplicated object name anywhere in the window, as
        // well as a missing one.
        const QList<QWidget*> found = window->findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        QWidget* widget = found.first();
        QCOMPARE(QByteArray(widget->metaObject()->className()), kind);
        // Group boxes carry their caption in title(). Other widgets are read through the "text"
        // property, and a widget without one yields an empty string.
        if (!caption.isNull()) {
            const auto* group = qobject_cast<QGroupBox*>(widget);
            QCOMPARE(Shown(group ? group->title() : widget->property("text").toString()), caption);
        }
        // Only slider rows set an orientation. If the class check above failed, QCOMPARE has
        // already returned, so the cast is not reached on another class.
        if (orientation != 0)
            QCOMPARE(int(qobject_cast<QSlider*>(widget)->orientation()), orientation);
    }

    // One row per tab page, tagged "widget index". Each row also carries the page count, so a
    // count change is reported on every page of that widget.
    void tabPages_data()
    {
        QTest::addColumn<QString>("tabWidget");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("page");

        // texts and pages are parallel lists: the loop reads pages[i] for each index of texts, so
        // both lists must have the same length.
        const struct
        {
            const char* tabWidget;
            QStringList texts;
            QStringList pages;
        } tabWidgets[] = {
            {"tabWidget_2", {"Status", "Firmware"}, {"tab_6", "tab_7"}},
            {"tabMainTab",
             {"Driver setup", "Step control", "Auto control", "DC motor control", "Log charts",
              "Log", "About", "Connection diagrams"},
             {"tabDriverSetup", "tabStepDirControl", "tabPositionControl", "tabPWMControl",
              "tabTempLog", "tab_5", "tab", "tabConnectionDiagrams"}},
            {"tabNavigation",
             {"Navigation", "External", "Speed mode"},
             {"tabInternalNavigation", "tabExternalNavigation", "tabSpeedMode"}},
        };
        for (const auto& tabs : tabWidgets)
            for (int i = 0; i < tabs.texts.size(); ++i)
                QTest::addRow("%s %d", tabs.tabWidget, i)
                    << QString(tabs.tabWidget) << int(tabs.texts.size()) << i << tabs.texts[i]
                    << tabs.pages[i];
    }

    // Tab captions and page names come from the full window, after start-up code.
    void tabPages()
    {
        QFETCH(QString, tabWidget);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, page);

        auto* tabs = qobject_cast<QTabWidget*>(WindowWidget(tabWidget));
        QVERIFY(tabs);
        QCOMPARE(tabs->count(), count);
        QCOMPARE(Shown(tabs->tabText(index)), text);
        // Verified before objectName() is read, so a missing page fails instead of dereferencing
        // null.
        QVERIFY(tabs->widget(index));
        QCOMPARE(tabs->widget(index)->objectName(), page);
    }

    // Reads the designer's saved current pages. The main tabs open at index 6, which the tabPages
    // rows name as the About page.
    void formSelections()
    {
        QCOMPARE(form.tabWidget_2->currentIndex(), 0);
        QCOMPARE(form.tabMainTab->currentIndex(), 6);
        QCOMPARE(form.tabNavigation->currentIndex(), 0);
    }

    // Every number is a double so one set of columns serves spin boxes, sliders, dials and the
    // progress bar; all are read through their Qt properties.
    void numericSettings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("stepProperty"); // empty: step not checked
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("decimals"); // -1: integer widget

        // Rows without a step property or decimals leave those checks off; integer widgets keep
        // decimals at -1.
        const auto row = [](const char* name, double minimum, double maximum, double value,
                            const char* stepProperty = "", double step = 0, int decimals = -1) {
            QTest::newRow(name) << QString(name) << minimum << maximum << value
                                << QByteArray(stepProperty) << step << decimals;
        };
        row("dsbFSCurrent", 0.0, 6.0, 0.0, "singleStep", 0.1, 1);
        row("dsbIdleCurrent", 0.0, 6.0, 0.0, "singleStep", 0.1, 1);
        row("dsbReducedCurrent", 0.0, 6.0, 0.0, "singleStep", 0.1, 1);
        row("sbTempLimit", 0, 120, 85);
        row("sbI2CAddress", 1, 127, 74);
        // 0.02 to 5.12 in steps of 0.02 gives 256 values, as does the 0 to 255 range of
        // hsBlankingTime below.
        row("dsbBlankingTime", 0.02, 5.12, 2.56, "singleStep", 0.02, 2);
        row("hsBlankingTime", 0, 255, 128);
        // 0.5 to 128 in steps of 0.5 gives 256 values, matching the 256 positions of
        // hsMixedDecayTime; the fixed off time pair has the same counts.
        row("dsbMixedDecayTime", 0.5, 128.0, 0.5, "singleStep", 0.5, 1);
        row("hsMixedDecayTime", 0, 255, 0);
        row("dsbFixedOffTime", 0.5, 128.0, 0.5, "singleStep", 0.5, 1);
        row("hsFixedOffTime", 0, 255, 0);
        // Dials are checked on pageStep, the amount one page-key press or click beside the handle
        // moves them.
        row("dialMaxStepSpeed", 100, 250000, 100, "pageStep", 100);
        row("hsStepSpeed", -100, 100, 0);
        row("dialStepSpeed", -100, 100, 0, "pageStep", 10);
        row("sbPosLimitUpper", -100000000, 100000000, 100000);
        row("vsFinPos", 0, 1000000, 0);
        row("sbPosLimitLower", -100000000, 100000000, 0);
        row("sbVmax", 0, 6000000, 10000);
        row("sbAccel", 0, 5000000, 2000);
        row("sbDecel", 0, 5000000, 2000);
        row("sbFinPos", 0, 100000000, 0);
        row("sbCurPos", -1000000000, 1000000000, 0);
        // Any speed the real-time report can carry (a signed 32-bit field).
        row("sbCurSpeed", -2147483648.0, 2147483647, 0);
        row("sbSmallInc", 0, 500000, 1000);
        row("sbLargeInc", 0, 1000000, 5000);
        row("sbBIN1Steps", -100000000, 100000000, -1000);
        row("sbBIN2Steps", -100000000, 100000000, 1000);
        row("sbReqSpeed", 0, 100000000, 0);
        row("hsReqSpeed", 0, 100, 0, "pageStep", 5);
        row("vsPWM_A", -100, 100, 0);
        row("vsPWM_B", -100, 100, 0);
        row("sbPWM_A", -100, 100, 0);
        row("sbPWM_B", -100, 100, 0);
        row("dialPWMFreq", 10, 100000, 20000, "pageStep", 100);
        row("sbPWMFreq", 10, 100000, 20000);
        // A progress bar also exposes minimum, maximum and value, so it fits the same row.
        row("pbUploadStatus", 256, 1023, 256);
    }

    // Reads the bare form, so these are designer defaults, not values set by start-up code.
    void numericSettings()
    {
        QFETCH(QString, name);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, value);
        QFETCH(QByteArray, stepProperty);
        QFETCH(double, step);
        QFETCH(int, decimals);

        const QWidget* widget = FormWidget(name);
        QVERIFY(widget);
        // QCOMPARE on doubles uses fuzzy comparison, so steps such as 0.1 and 0.02 match despite
        // binary rounding.
        QCOMPARE(widget->property("minimum").toDouble(), minimum);
        QCOMPARE(widget->property("maximum").toDouble(), maximum);
        QCOMPARE(widget->property("value").toDouble(), value);
        if (!stepProperty.isEmpty())
            QCOMPARE(widget->property(stepProperty).toDouble(), step);
        if (decimals >= 0)
            QCOMPARE(widget->property("decimals").toInt(), decimals);
    }

    // Each row gives the expected effective enabled state and the "checked" property of one
    // widget.
    void startStates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");

        // The input and mode indicators only show what the module reports.
        for (const char* name : {"cbInpBootloaderOverride", "cbInpSleep", "cbInpStep", "cbInpDir",
                                 "cbInpBin1", "cbInpBin2", "cbInpEndSwitch", "rbMode", "rbMode_2",
                                 "rbMode_3", "rbMode_4", "rbMode_5", "rbMode_6"})
            QTest::newRow(name) << QString(name) << false << false;
        QTest::newRow("cbAutoApplyChanges") << "cbAutoApplyChanges" << false << false;
        QTest::newRow("cbAutoResetFaultsOnEnableToggle")
            << "cbAutoResetFaultsOnEnableToggle" << false << false;
        // Plain push buttons report checked as false, so these rows only really test the enabled
        // state.
        QTest::newRow("btnTestBIN1") << "btnTestBIN1" << false << false;
        QTest::newRow("btnTestBIN2") << "btnTestBIN2" << false << false;
        QTest::newRow("cbAutoUpdate") << "cbAutoUpdate" << true << true;
        QTest::newRow("cbAutoStop") << "cbAutoStop" << true << false;
        QTest::newRow("cbAutoUpdatePos") << "cbAutoUpdatePos" << true << true;
        QTest::newRow("cbEnableEndSwitch") << "cbEnableEndSwitch" << true << true;
        QTest::newRow("cbNCTypeEndSwitch") << "cbNCTypeEndSwitch" << true << true;
        QTest::newRow("gbPWMControl") << "gbPWMControl" << true << false;
        // Inside the unchecked DC-motor group, so disabled with it.
        QTest::newRow("cbAutoUpdatePWMs") << "cbAutoUpdatePWMs" << false << true;
    }

    // isEnabled() is false whenever a parent is disabled, which is why a checked box inside an
    // unchecked group expects enabled false.
    void startStates()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(bool, checked);

        const QWidget* widget = FormWidget(name);
        QVERIFY(widget);
        QCOMPARE(widget->isEnabled(), enabled);
        QCOMPARE(widget->property("checked").toBool(), checked);
    }

    // Checked on the bare form, so these disabled states come from the form itself rather than
    // start-up code.
    void advancedSetupStartsDisabled()
    {
        QVERIFY(!form.gbAdvancedDriverSetup->isEnabled());
        QVERIFY(!form.dialStepSpeed->isEnabled());
        // Unchecking the DC-motor group disables what it holds.
        QVERIFY(form.gbPWMControl->isCheckable());
        QVERIFY(!form.vsPWM_A->isEnabled());
        QVERIFY(!form.btnSetPWM->isEnabled());
    }

    // 74 is 0x4a. Setting 0x80, which is 128, is clamped to the maximum 127 and shown as "0x7f".
    void i2cAddressShowsHex()
    {
        QCOMPARE(form.sbI2CAddress->text(), QString("0x4a"));
        form.sbI2CAddress->setValue(0x80);
        QCOMPARE(form.sbI2CAddress->value(), 127);
        QCOMPARE(form.sbI2CAddress->text(), QString("0x7f"));
        // Puts the default back, so the shared form still holds designer values for later tests.
        form.sbI2CAddress->setValue(74);
    }

    // Index -1 means nothing is selected even though six entries exist; only the first and last
    // entries are checked by text.
    void modbusConfigStartsUnselected()
    {
        QCOMPARE(form.cbModbusConfig->currentIndex(), -1);
        QCOMPARE(form.cbModbusConfig->count(), 6);
        QCOMPARE(form.cbModbusConfig->itemText(0), QString("BR: 9600; P: Even"));
        QCOMPARE(form.cbModbusConfig->itemText(5), QString("BR: 19200; P: None"));
    }

    // These lists are filled at run time, so the form must hold no items for them.
    void codeFilledListsStartEmpty()
    {
        QCOMPARE(form.cbStepMode->count(), 0);
        QCOMPARE(form.cbDecayMode->count(), 0);
        QCOMPARE(form.cbConfigurations->count(), 0);
    }

    // keyClicks sends real key events, and QLineEdit refuses characters past maxLength, so 40
    // typed characters leave 32.
    void driverNameLength()
    {
        QCOMPARE(form.leDriverName->maxLength(), 32);
        form.leDriverName->clear();
        QTest::keyClicks(form.leDriverName, QString(40, QChar('x')));
        QCOMPARE(form.leDriverName->text().size(), 32);
        // Leaves the field empty as the form had it.
        form.leDriverName->clear();
    }

    void windowMinimumSize()
    {
        // The full window's minimum size, as set after start-up.
        QCOMPARE(window->minimumSize(), QSize(900, 640));
        // window() of a form widget is formWindow, so this is the form's saved window size.
        QCOMPARE(form.tabMainTab->window()->size(), QSize(1118, 724));
    }

    // Snapshots the entries of three combo boxes, retranslates the whole form, then requires the
    // same entries in the same order, so retranslation neither drops nor duplicates items.
    void retranslateKeepsComboLists()
    {
        const QList<QComboBox*> boxes = {form.cbAdaptiveBlanking, form.cbPredriverSpeed,
                                         form.cbModbusConfig};
        QList<QStringList> before;
        for (const QComboBox* box : boxes)
            before << Items(box);
        QCOMPARE(before[0], QStringList({"OFF", "ON"}));
        QCOMPARE(before[1], QStringList({"Fast", "Medium", "Slow", "Slowest"}));

        form.retranslateUi(formWindow.get());

        for (int i = 0; i < boxes.size(); ++i)
            QCOMPARE(Items(boxes[i]), before[i]);
    }
};

ZORVEK_REGISTER_TEST(FormTest)
#include "tst_form.moc"
