/*
 * Checks MainWindow as it stands just after construction: title, about text, first log line,
 * inactive displays, hidden workbench controls, the F12 toggle and picture loading. Before each
 * test, init deletes log.txt and the release folder in the working directory and builds a new
 * window. Picture tests write images into release, then build a new window so its constructor or
 * page change finds them, and delete the folder again at the end. Widgets are reached through the
 * window's ui pointer.
 */
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "testregistry.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {
// Reads log.txt from the working directory; a missing file gives an empty list, and SkipEmptyParts
// drops the empty piece after the last newline.
QStringList logFileLines()
{
    QFile file("log.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// sendEvent delivers the press synchronously, so its effects are visible when this returns; no
// release event is sent.
void pressKey(QWidget* window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
}
} // namespace

// The window as the operator finds it right after start-up. The tests run in
// a working directory without the release/ pictures.
class StartupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;

private slots:
    // Deleting log.txt first makes the first line in the file this window's start-up message.
    void init()
    {
        QFile::remove("log.txt");
        QDir("release").removeRecursively();
        window = std::make_unique<MainWindow>(nullptr);
    }

    // Destroys the window after each test, so no state passes between tests.
    void cleanup() { window.reset(); }

    void titleAboutPaneAndFirstLogLine()
    {
        QCOMPARE(window->windowTitle(), QString("Zorvek88 1.22 - No device connected"));
        QVERIFY(window->ui->pteAbout->toPlainText().endsWith("Zorvek88 1.22"));

        const QStringList lines = logFileLines();
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.first().endsWith(" Application started: Zorvek88 1.22"),
                 qPrintable(lines.first()));
        // 21 stamp characters plus the message, so nothing else is on the line.
        QCOMPARE(lines.first().size(), 21 + int(strlen("Application started: Zorvek88 1.22")));
        // The log pane starts with the same line that went to the file.
        QVERIFY(window->ui->pteLog->toPlainText().startsWith(lines.first()));
    }

    void displaysAndStatusFieldStartInactive()
    {
        QVERIFY(!window->ui->lcdTemperature->isEnabled());
        QVERIFY(!window->ui->lcdVoltage->isEnabled());
        // isHidden() is used because the window is not shown yet, so isVisible() would be false
        // for every widget anyway.
        QVERIFY(window->ui->frmStatus->isHidden());
        QVERIFY(window->ui->dialStepSpeed->isHidden());
    }

    void workbenchControlsHiddenAtStart()
    {
        Ui::MainWindow* ui = window->ui;
        QVERIFY(!window->WorkbenchMode());
        for (QWidget* w :
             {static_cast<QWidget*>(ui->pteRegistersValues),
              static_cast<QWidget*>(ui->ptePWMValues),
              static_cast<QWidget*>(ui->lblTrajCalcTickRate),
              static_cast<QWidget*>(ui->cbAutoResetFaultsOnEnableToggle),
              static_cast<QWidget*>(ui->btnTestBIN1), static_cast<QWidget*>(ui->btnTestBIN2)})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        // Outside workbench mode, auto-apply starts off and disabled, and both current boxes stop
        // at 6.0.
        QVERIFY(!ui->cbAutoApplyChanges->isEnabled());
        QVERIFY(!ui->cbAutoApplyChanges->isChecked());
        QCOMPARE(ui->dsbFSCurrent->maximum(), 6.0);
        QCOMPARE(ui->dsbIdleCurrent->maximum(), 6.0);
    }

    void f12TogglesWorkbenchModeAndCutsCurrentsOnTheWayBack()
    {
        Ui::MainWindow* ui = window->ui;
        // The first F12 enters workbench mode, shows the workbench controls and raises both
        // current maxima to 15.0.
        pressKey(window.get(), Qt::Key_F12);
        QVERIFY(window->WorkbenchMode());
        for (QWidget* w :
             {static_cast<QWidget*>(ui->pteRegistersValues),
              static_cast<QWidget*>(ui->ptePWMValues),
              static_cast<QWidget*>(ui->lblTrajCalcTickRate),
              static_cast<QWidget*>(ui->cbAutoResetFaultsOnEnableToggle),
              static_cast<QWidget*>(ui->btnTestBIN1), static_cast<QWidget*>(ui->btnTestBIN2)})
            QVERIFY2(!w->isHidden(), qPrintable(w->objectName()));
        QVERIFY(ui->cbAutoApplyChanges->isEnabled());
        QCOMPARE(ui->dsbFSCurrent->maximum(), 15.0);
        QCOMPARE(ui->dsbIdleCurrent->maximum(), 15.0);

        ui->cbAutoApplyChanges->setChecked(true);
        // 9.5 is above the 6.0 limit used outside workbench mode, so leaving the mode must cut it.
        ui->dsbFSCurrent->setValue(9.5);
        // The check box must already be off when the maximum cuts the value,
        // so that the cut is not written to the driver on its own.
        bool autoApplyWhenCut = true;
        connect(ui->dsbFSCurrent, qOverload<double>(&QDoubleSpinBox::valueChanged),
                [&] { autoApplyWhenCut = ui->cbAutoApplyChanges->isChecked(); });

        // The second F12 returns to normal mode, hides the controls again and unchecks and
        // disables auto-apply.
        pressKey(window.get(), Qt::Key_F12);
        QVERIFY(!window->WorkbenchMode());
        QVERIFY(ui->pteRegistersValues->isHidden());
        QVERIFY(!ui->cbAutoApplyChanges->isChecked());
        QVERIFY(!ui->cbAutoApplyChanges->isEnabled());
        QCOMPARE(ui->dsbFSCurrent->maximum(), 6.0);
        // The 9.5 set above is clamped to the new maximum.
        QCOMPARE(ui->dsbFSCurrent->value(), 6.0);
        QVERIFY(!autoApplyWhenCut);
    }

    void missingPicturesLeaveLabelsBlank()
    {
        // init removed the folder, so no picture files exist here.
        QVERIFY(!QFile::exists("release/ZorvekLogo.png"));
        QVERIFY(window->ui->label_30->pixmap(Qt::ReturnByValue).isNull());
        QVERIFY(window->ui->lblLogo_2->pixmap(Qt::ReturnByValue).isNull());
        // The window must still show and get exposed with blank picture labels.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void picturesOfHiddenPagesLoadWhenShown_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::newRow("logo") << "lblLogo"
                              << "release/ZorvekLogo.png"
                              << "tab";
        QTest::newRow("connection diagram") << "lblLogo_2"
                                            << "release/Connection diagram.png"
                                            << "tabConnectionDiagrams";
    }

    // Pictures of pages that are not on screen at start-up are read when
    // their page first shows.
    void picturesOfHiddenPagesLoadWhenShown()
    {
        QFETCH(QString, label);
        QFETCH(QString, file);
        QFETCH(QString, page);
        // Paths are relative to the working directory; the 321x123 size only has to be
        // recognisable when the pixmap is read back.
        QDir().mkpath("release");
        QImage picture(321, 123, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file));
        // A new window replaces the one from init, so its constructor runs after the picture
        // exists.
        window = std::make_unique<MainWindow>(nullptr);
        auto* shown = window->findChild<QLabel*>(label);
        QVERIFY(shown);
        window->show();
        // Still blank after show, because the label's page is not the current one.
        QVERIFY(shown->pixmap(Qt::ReturnByValue).isNull());

        window->ui->tabMainTab->setCurrentWidget(window->findChild<QWidget*>(page));
        // The loaded pixmap has the file's size, so the picture is read when the page becomes
        // current.
        QCOMPARE(shown->pixmap(Qt::ReturnByValue).size(), picture.size());
        // Deleted so later tests start without pictures; init removes the folder as well.
        QDir("release").removeRecursively();
    }

    // Width 2000 selects the second link while 1999 and a missing logo select the first, so the
    // switch happens at exactly 2000 pixels.
    void logoWidthChoosesTheWebLink_data()
    {
        QTest::addColumn<int>("logoWidth");
        QTest::addColumn<QString>("site");
        QTest::newRow("no logo") << 0 << "https://www.zorvek88.example/";
        QTest::newRow("2000 wide") << 2000 << "https://motion.zorvek88.example/";
        QTest::newRow("1999 wide") << 1999 << "https://www.zorvek88.example/";
    }

    void logoWidthChoosesTheWebLink()
    {
        QFETCH(int, logoWidth);
        QFETCH(QString, site);
        // With width 0 no logo file is written at all.
        if (logoWidth > 0) {
            QDir().mkpath("release");
            QImage logo(logoWidth, 4, QImage::Format_RGB32);
            logo.fill(Qt::blue);
            QVERIFY(logo.save("release/Logo.png"));
        }
        window = std::make_unique<MainWindow>(nullptr);
        const QString text = window->ui->lblVisitUs->text();
        QVERIFY2(text.startsWith("Visit us at: "), qPrintable(text));
        QVERIFY(text.contains(QString("href=\"%1\"").arg(site)));
        // The link is rich text coloured #0000ff whichever site is chosen.
        QVERIFY(text.contains("#0000ff"));
        QCOMPARE(window->ui->lblVisitUs->textFormat(), Qt::RichText);
        if (logoWidth > 0)
            QCOMPARE(window->ui->lblLogo->pixmap(Qt::ReturnByValue).width(), logoWidth);
        QDir("release").removeRecursively();
    }
};

ZORVEK_REGISTER_TEST(StartupTest)
#include "tst_startup.moc"
