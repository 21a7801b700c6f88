#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "control/modulecontroller.h"
#include "deferredpicture.h"
#include "device/productinfo.h"
#include "device/zorvekdrv.h"
#include "framepacer.h"
#include "logpane.h"
#include "messageboxprompt.h"
#include "weblinks.h"

#include <QImage>
#include <QKeyEvent>
#include <QPixmap>

// The start-up sequence, in this order: the order is observable (which
// handlers run while the first configuration is applied, what the log says first).
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    // The form, the window icon and the by-name slot connections. The
    // pictures of the "About" and "Connection diagrams" pages are decoded
    // when those pages first show, not before the first frame.
    ui->setupUi(this);
    // The controller before anything that acts: every panel goes through it.
    controller = new ModuleController(this);
    ConnectController();
    ShowPictureWhenShown(ui->lblLogo, "release/ZorvekLogo.png");
    ShowPictureWhenShown(ui->lblLogo_2, "release/Connection diagram.png");
    // No module yet: the title says so until one connects.
    setWindowTitle(appTitle + " - No device connected");
    // The displays come alive while a module is connected.
    ui->lcdTemperature->setEnabled(false);
    ui->lcdVoltage->setEnabled(false);
    // The About page names the program and links to the maker's site.
    ui->pteAbout->appendPlainText(appTitle);
    ui->lblVisitUs->setTextFormat(Qt::RichText);
    SetVisitUsLink();
    // The position fan-in, then the first refresh, which takes the
    // position controls into the block.
    ConnectPositionFanIn();
    TrajectoryData startBlock = controller->Trajectory();
    startBlock.TargetPosition = 0;
    controller->KeepTrajectory(startBlock);
    TrajDataChanged();
    // The device object's four signals to the status, setup and firmware views.
    ConnectDeviceSignals();
    // Controls shown only when a mode asks for them.
    ui->frmStatus->hide();
    ui->dialStepSpeed->hide();
    // The enumeration tick: a module plugged in now connects within 200 ms.
    controller->Device().InitTimers();
    // Workbench mode (F12 toggles it) shows the advanced controls.
    workbenchMode = appTitle.contains("workbench");
    ShowHideAdvancedControls(workbenchMode);
    // The charts' time axes start here.
    rtChartClock.start();
    posChartClock.start();
    // The log: log.txt and the log pane, also the device object's.
    logger = new Logger(this, "log.txt");
    ShowLogIn(logger, ui->pteLog);
    controller->SetLogger(logger);
    logger->write("Application started: " + appTitle);
    // The step-mode and decay-mode lists.
    FillDriverSetupLists();
    // The configuration list with its built-in entries; "Default
    // configuration" is applied on the way, with the value-change signals
    // connected.
    ConnectValueChangeFeeds();
    InitConfigurationList();
    // The record takes what the panel now shows; then the PWM panel's feeds
    // and the charts.
    ControlValues2DrvSettings();
    ListValues();
    ConnectToValueChanged(true);
    ConnectPWMFanIn();
    ConnectToPWMValueChanged(true);
    ControlValues2PWMSettings();
    InitCharts();
    SetUpKeyboardAccess();
    // The Device menu, to choose among several modules.
    InitModuleChooser();
    new FramePacer(this);
}

// The device object goes with the controller, after this body: detach it
// first, so that no tick or signal reaches a window, logger or prompt that
// is gone.
MainWindow::~MainWindow()
{
    // A recording in progress ends with its closing log line.
    ui->btnRecord->setChecked(false);
    controller->Device().Shutdown();
    delete operatorPrompt;
    delete ui;
}

void MainWindow::ConnectDeviceSignals()
{
    operatorPrompt = new MessageBoxPrompt;
    controller->SetPrompt(operatorPrompt);
    connect(&controller->Device(), &ZorvekDRV::newDriverInfoAvailable, this,
            &MainWindow::UpdateMainWindowDriverInfo, Qt::DirectConnection);
    connect(&controller->Device(), &ZorvekDRV::newRTDataAvailable, this, &MainWindow::DisplayRTData,
            Qt::DirectConnection);
    connect(&controller->Device(), &ZorvekDRV::newFWProgressValueAvailable, this,
            &MainWindow::UpdateFWProgressBar, Qt::DirectConnection);
}

void MainWindow::ConnectController()
{
    connect(controller, &ModuleController::blockLoaded, this, &MainWindow::ShowLoadedBlock,
            Qt::DirectConnection);
    connect(controller, &ModuleController::driverValuesReceived, this,
            &MainWindow::DisplayDrvValues, Qt::DirectConnection);
    connect(controller, &ModuleController::pwmChanged, this, &MainWindow::ShowPWM,
            Qt::DirectConnection);
    connect(controller, &ModuleController::dcMotorModeSwitched, this, &MainWindow::ShowDCMotorMode,
            Qt::DirectConnection);
    connect(controller, &ModuleController::trajectoryChanged, this, &MainWindow::ShowTargetPosition,
            Qt::DirectConnection);
    // The switches follow their boxes; a box counts as checked in any state but unchecked.
    ModuleController* c = controller;
    const auto checked = [](const QCheckBox* box) { return box->checkState() != Qt::Unchecked; };
    c->SetAutoApply(checked(ui->cbAutoApplyChanges));
    c->SetAutoUpdatePosition(checked(ui->cbAutoUpdatePos));
    c->SetAutoUpdatePWM(checked(ui->cbAutoUpdatePWMs));
    connect(ui->cbAutoApplyChanges, &QCheckBox::stateChanged, c,
            [c](int state) { c->SetAutoApply(state != Qt::Unchecked); });
    connect(ui->cbAutoUpdatePos, &QCheckBox::stateChanged, c,
            [c](int state) { c->SetAutoUpdatePosition(state != Qt::Unchecked); });
    connect(ui->cbAutoUpdatePWMs, &QCheckBox::stateChanged, c,
            [c](int state) { c->SetAutoUpdatePWM(state != Qt::Unchecked); });
}

void MainWindow::SetVisitUsLink()
{
    QImage logo;
    const char* site = WebLinks::makerSite;
    if (logo.load("release/Logo.png")) {
        ui->lblLogo->setPixmap(QPixmap::fromImage(logo));
        if (logo.width() == WebLinks::alternativeLogoWidth)
            site = WebLinks::alternativeSite;
    }
    ui->lblVisitUs->setText(
        QString("Visit us at: <a href=\"%1\"><span style=\" text-decoration: underline; "
                "color:#0000ff;\">%1</span></a>")
            .arg(site));
}

void MainWindow::ShowHideAdvancedControls(bool SetVisible)
{
    ui->pteRegistersValues->setVisible(SetVisible);
    ui->cbAutoApplyChanges->setEnabled(SetVisible);
    ui->ptePWMValues->setVisible(SetVisible);
    ui->lblTrajCalcTickRate->setVisible(SetVisible);
    // Uncheck before the maxima drop, so that cutting a current above the
    // normal maximum does not write to the driver on its own.
    if (!SetVisible)
        ui->cbAutoApplyChanges->setChecked(false);
    ui->cbAutoResetFaultsOnEnableToggle->setVisible(SetVisible);
    ui->btnTestBIN1->setVisible(SetVisible);
    ui->btnTestBIN2->setVisible(SetVisible);
    // The boxes and the checks of files and of what is sent share the limits.
    controller->SetLimits(SettingsLimits::ForWorkbench(SetVisible));
    ui->dsbFSCurrent->setMaximum(controller->Limits().FullScaleCurrentMax);
    ui->dsbIdleCurrent->setMaximum(controller->Limits().IdleCurrentMax);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F12:
        workbenchMode = !workbenchMode;
        ShowHideAdvancedControls(workbenchMode);
        break;
    case Qt::Key_Escape:
        if (controller->Device().RTData().DriverMode == DriverMode::trajectory)
            controller->StopTrajectory();
        break;
    default:
        break;
    }
}
