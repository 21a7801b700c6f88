#include "mainwindow.h"
#include "modalanswerer.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QtTest>
#include <QtWidgets>

#include <qcustomplot.h>

#include <memory>

namespace {
// What an operator can act on or read with the keyboard: buttons, boxes,
// sliders, dials, lists, text fields and panes, checkable groups and charts;
// not the parts Qt builds inside them (a spin box's line edit, a pane's
// scroll bars, a tab bar's scroll arrows).
bool IsControl(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QTabBar*>(parent) ||
        qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
        return false;
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->isCheckable();
    return qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QCustomPlot*>(widget);
}

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The controls an operator meets on screen now, below root.
QList<QWidget*> ShownControls(QWidget* root)
{
    QList<QWidget*> found;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (IsControl(widget) && widget->isVisible() && widget->isEnabled())
            found << widget;
    return found;
}

// Every widget the Tab key reaches from the focus, once round the window.
QSet<QWidget*> ReachedByTab()
{
    QSet<QWidget*> reached;
    QWidget* first = QApplication::focusWidget();
    for (int presses = 0; presses < 400; ++presses) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        reached << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
        if (QApplication::focusWidget() == first)
            break;
    }
    return reached;
}

// A colour's contrast against white, as WCAG reckons it.
double ContrastOnWhite(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                             0.0722 * linear(colour.blueF());
    return 1.05 / (luminance + 0.05);
}

enum class Setup
{
    start,
    workbenchAndAdvanced,
    dcMotor
};
} // namespace

// The window for an operator who works with the keyboard alone or with a
// screen reader: every control on every page has a name of its own and is
// reached with the Tab key.
class AccessibleNamesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    Ui::MainWindow* ui = nullptr;

    void Activate()
    {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

private slots:
    void init()
    {
        window = std::make_unique<MainWindow>();
        ui = window->ui;
        Activate();
    }

    void cleanup() { window.reset(); }

    void everyPageNamedAndReachable_data()
    {
        QTest::addColumn<int>("setup");
        QTest::newRow("start") << int(Setup::start);
        QTest::newRow("workbench, advanced setup") << int(Setup::workbenchAndAdvanced);
        QTest::newRow("DC motor control") << int(Setup::dcMotor);
    }

    void everyPageNamedAndReachable()
    {
        QFETCH(int, setup);
        if (Setup(setup) == Setup::workbenchAndAdvanced) {
            QTest::keyClick(window.get(), Qt::Key_F12);
            ui->cbEnableAdvancedDriverSetup->setChecked(true);
            QVERIFY(ui->gbAdvancedDriverSetup->isEnabled());
            QVERIFY(ui->pteRegistersValues->isVisible());
        } else if (Setup(setup) == Setup::dcMotor) {
            ModalAnswerer answer;
            ui->tabMainTab->setCurrentWidget(ui->tabPWMControl);
            ui->gbPWMControl->setChecked(true);
            QVERIFY(ui->vsPWM_A->isEnabled());
            Activate(); // back from the box
        }

        int pagesSeen = 0;
        for (int side = 0; side < ui->tabWidget_2->count(); ++side) {
            ui->tabWidget_2->setCurrentIndex(side);
            for (int main = 0; main < ui->tabMainTab->count(); ++main) {
                ui->tabMainTab->setCurrentIndex(main);
                const bool nested = ui->tabMainTab->widget(main) == ui->tabPositionControl;
                for (int sub = 0; sub < (nested ? ui->tabNavigation->count() : 1); ++sub) {
                    ui->tabNavigation->setCurrentIndex(sub);
                    const QString where = ui->tabWidget_2->tabText(side) + " / " +
                                          ui->tabMainTab->tabText(main) +
                                          (nested ? " / " + ui->tabNavigation->tabText(sub) : "");

                    // Names: on each page, and on the status header, each its own.
                    for (QWidget* page : QList<QWidget*>{ui->tabWidget_2->widget(side),
                                                         ui->tabMainTab->widget(main), ui->frame}) {
                        QHash<QString, QString> owners;
                        for (QWidget* control : ShownControls(page)) {
                            const QString name = AccessibleName(control);
                            QVERIFY2(!name.trimmed().isEmpty(),
                                     qPrintable(where + ": " + control->objectName()));
                            QVERIFY2(!owners.contains(name),
                                     qPrintable(where + ": \"" + name + "\" names both " +
                                                owners.value(name) + " and " +
                                                control->objectName()));
                            owners.insert(name, control->objectName());
                        }
                    }

                    // Focus: the Tab key reaches every control on screen.
                    ui->tabMainTab->tabBar()->setFocus();
                    const QSet<QWidget*> reached = ReachedByTab();
                    QStringList reachedNames;
                    for (const QWidget* widget : reached)
                        reachedNames << widget->objectName();
                    for (QWidget* control : ShownControls(window.get()))
                        QVERIFY2(reached.contains(control),
                                 qPrintable(where + ": Tab never reaches " + control->objectName() +
                                            "; it reaches " + reachedNames.join(' ')));
                    ++pagesSeen;
                }
            }
        }
        QCOMPARE(pagesSeen, 2 * (ui->tabMainTab->count() + ui->tabNavigation->count() - 1));
    }

    // The buttons that act on something say what: not "Stop" three times, nor "<".
    void buttonsSayWhatTheyActOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("btnStopStepDir") << "btnStopStepDir"
                                        << "Stop step control";
        QTest::newRow("btnStopTraj") << "btnStopTraj"
                                     << "Stop position control";
        QTest::newRow("btnStopPWM") << "btnStopPWM"
                                    << "Stop DC motor control";
        QTest::newRow("btnLargDec") << "btnLargDec"
                                    << "Final position minus Large inc";
        QTest::newRow("btnSmallInc") << "btnSmallInc"
                                     << "Final position plus Small inc";
        QTest::newRow("btnSetDefault") << "btnSetDefault"
                                       << "Set Default (ext Step/Dir)";
        QTest::newRow("btnReadDrvValues") << "btnReadDrvValues"
                                          << "Read values from driver";
        QTest::newRow("sbVmax") << "sbVmax"
                                << "Max speed";
        QTest::newRow("sbCurPos") << "sbCurPos"
                                  << "Current position";
        QTest::newRow("dsbFSCurrent") << "dsbFSCurrent"
                                      << "Full-scale current";
    }

    void buttonsSayWhatTheyActOn()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        auto* widget = window->findChild<QWidget*>(button);
        QVERIFY(widget);
        QCOMPARE(AccessibleName(widget), name);
    }

    // Alt and the underlined letter open a tab or press a main button.
    void mnemonicsOpenTabs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("page");
        QTest::newRow("Alt+T") << int(Qt::Key_T) << "tabStepDirControl";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << "tabPositionControl";
        QTest::newRow("Alt+M") << int(Qt::Key_M) << "tabPWMControl";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "tabTempLog";
        QTest::newRow("Alt+L") << int(Qt::Key_L) << "tab_5";
        QTest::newRow("Alt+B") << int(Qt::Key_B) << "tab";
        QTest::newRow("Alt+N") << int(Qt::Key_N) << "tabConnectionDiagrams";
        QTest::newRow("Alt+I") << int(Qt::Key_I) << "tabDriverSetup";
        QTest::newRow("Alt+F") << int(Qt::Key_F) << "tab_7";
    }

    void mnemonicsOpenTabs()
    {
        QFETCH(int, key);
        QFETCH(QString, page);
        ui->tabMainTab->setCurrentIndex(key == Qt::Key_I ? 1 : 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        const QWidget* shown =
            page == "tab_7" ? ui->tabWidget_2->currentWidget() : ui->tabMainTab->currentWidget();
        QCOMPARE(shown->objectName(), page);
    }

    // The indicators take focus for a screen reader, and neither a click
    // nor a key changes them: only the module's reports do.
    void indicatorsTakeFocusButStayReadOnly()
    {
        for (QAbstractButton* indicator : {static_cast<QAbstractButton*>(ui->cbInpSleep),
                                           static_cast<QAbstractButton*>(ui->rbMode_2)}) {
            indicator->setFocus();
            QVERIFY(indicator->hasFocus());
            QTest::keyClick(indicator, Qt::Key_Space);
            QTest::mouseClick(indicator, Qt::LeftButton);
            QVERIFY(!indicator->isChecked());
            QVERIFY(indicator->hasFocus());
        }
        QVERIFY(!ui->rbMode->isChecked());
        QTest::keyClick(ui->rbMode_2, Qt::Key_Down);
        QVERIFY(!ui->rbMode_3->isChecked());
    }

    // The typed max speed and its dial show one value; the dial's value label follows.
    void maxSpeedTyped()
    {
        ui->tabMainTab->setCurrentWidget(ui->tabStepDirControl);
        ui->sbMaxStepSpeed->setFocus();
        QTest::keyClick(ui->sbMaxStepSpeed, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ui->sbMaxStepSpeed, "12000");
        QCOMPARE(ui->dialMaxStepSpeed->value(), 100); // not before Enter
        QTest::keyClick(ui->sbMaxStepSpeed, Qt::Key_Return);
        QCOMPARE(ui->dialMaxStepSpeed->value(), 12000);
        QCOMPARE(ui->lblMaxStepSpeed->text(), QString("12000"));
        QCOMPARE(ui->hsStepSpeed->maximum(), 12000);
        QTest::keyClick(ui->dialMaxStepSpeed, Qt::Key_PageUp);
        QCOMPARE(ui->sbMaxStepSpeed->value(), ui->dialMaxStepSpeed->value());
    }

    // A chart takes focus and opens its menu from the keyboard; its lines
    // differ by their dashes and stand out from the white chart.
    void chartsOnTheKeyboard_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("page");
        QTest::newRow("TempPlot") << "TempPlot"
                                  << "tabTempLog";
        QTest::newRow("PositionPlot") << "PositionPlot"
                                      << "tabPositionControl";
    }

    void chartsOnTheKeyboard()
    {
        QFETCH(QString, chart);
        QFETCH(QString, page);
        ui->tabMainTab->setCurrentWidget(window->findChild<QWidget*>(page));
        auto* plot = window->findChild<QCustomPlot*>(chart);
        QVERIFY(plot);
        plot->setFocus();
        QVERIFY(plot->hasFocus());
        QVERIFY(AccessibleName(plot).contains("chart"));

        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } menuKeys[] = {{Qt::Key_Menu, Qt::NoModifier}, {Qt::Key_F10, Qt::ShiftModifier}};
        for (const auto& key : menuKeys) {
            QTest::keyClick(plot, key.key, key.modifiers);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QStringList actions;
            for (const QAction* action : menu->actions())
                actions << action->text();
            QCOMPARE(actions, (QStringList{"Save image...", "Export data..."}));
            menu->close();
        }

        QSet<int> styles;
        for (int i = 0; i < plot->graphCount(); ++i) {
            const QPen pen = plot->graph(i)->pen();
            styles << int(pen.style());
            QVERIFY2(ContrastOnWhite(pen.color()) >= 3.0, qPrintable(plot->graph(i)->name()));
            QVERIFY(plot->accessibleDescription().contains(plot->graph(i)->name()));
        }
        QCOMPARE(styles.size(), plot->graphCount());
    }

    // The panes are read with a caret and left with Tab; the About text cannot be changed.
    void panesReadByKeyboard()
    {
        for (QPlainTextEdit* pane : {ui->pteLog, ui->pteFaults, ui->pteFWLog, ui->pteAbout}) {
            QVERIFY2(pane->isReadOnly(), qPrintable(pane->objectName()));
            QVERIFY(pane->textInteractionFlags() & Qt::TextSelectableByKeyboard);
            QVERIFY(pane->tabChangesFocus());
        }
        ui->tabMainTab->setCurrentWidget(ui->tab);
        const QString about = ui->pteAbout->toPlainText();
        ui->pteAbout->setFocus();
        QTest::keyClicks(ui->pteAbout, "typed");
        QTest::keyClick(ui->pteAbout, Qt::Key_Backspace);
        QCOMPARE(ui->pteAbout->toPlainText(), about);
        QTest::keyClick(ui->pteAbout, Qt::Key_Tab);
        QVERIFY(!ui->pteAbout->hasFocus());
    }

    // The Stop buttons tell of the one Stop key on their tooltips.
    void stopButtonsShowTheShortcut()
    {
        for (QPushButton* stop : {ui->btnStopStepDir, ui->btnStopTraj, ui->btnStopPWM})
            QVERIFY2(stop->toolTip().contains("Ctrl+."), qPrintable(stop->objectName()));
        // The tooltip the form gave stays in front of it.
        QVERIFY(ui->btnStopStepDir->toolTip().contains("Set speed to zero and switch driver"));
    }
};

ZORVEK_REGISTER_TEST(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
