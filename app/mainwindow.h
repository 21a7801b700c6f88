#pragma once

#include "config/configurationstore.h"
#include "echoguard.h"

#include <QElapsedTimer>
#include <QMainWindow>

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

class ChartRefresh;
class LiveReadout;
class Logger;
class ModuleController;
class OperatorPrompt;
class QKeyEvent;
class QMenu;
class RealTimeRecorder;

// The one window. It owns the form and the log; the panel logic behind each
// tab is defined in a file of its own beside this one (driversetuppanel.cpp,
// positionpanel.cpp, pwmpanel.cpp, ...) as members of this class, so this
// file only gathers their declarations.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow* ui;
    Logger* logger = nullptr;

    // The real-time reports this window has shown (a temperature point every
    // 20th); it wraps after 2^32.
    qint32 RTReportCount() const { return rtReportCount; }

    // What every action of the panels goes through to the module.
    ModuleController& Controller() const { return *controller; }
    bool WorkbenchMode() const { return workbenchMode; }

public slots:
    void keyPressEvent(QKeyEvent* event) override;
    void ShowHideAdvancedControls(bool SetVisible);

    // --- Shell (app/mainwindow.cpp) ---

    // --- Status, real-time display and charts (app/statusdisplay.cpp) ---
    void InitCharts();
    void UpdateMainWindowDriverInfo(); // newDriverInfoAvailable
    void DisplayRTData();              // newRTDataAvailable
    void on_btnClearTempLog_clicked();
    void on_btnClearPosGraph_clicked();

    // --- Real-time recorder (app/recorderpanel.cpp) ---
    void on_btnRecord_toggled(bool checked);
    // Writes the report just shown while recording; pauses while disconnected.
    void RecordRTData();

    // --- Driver setup panel (app/driversetuppanel.cpp) ---
    void DisplayDrvValues(); // the controller's driverValuesReceived
    // The panel's sixteen value-change signals to ControlValueChanged, each
    // connected once at start-up and never disconnected.
    void ConnectValueChangeFeeds();
    // Lets ControlValueChanged run (true) or keeps it quiet (false) while
    // code writes into the panel's widgets.
    void ConnectToValueChanged(bool state);
    void ControlValueChanged();
    void CheckEnableConstraints();
    void ControlValues2DrvSettings();
    // The records into the widgets, the mode switch they may lead to kept quiet.
    void ShowDrvSettings();
    // A whole block came into the controller's records: shown, with the
    // mode switch it may lead to left to the controller.
    void ShowLoadedBlock();
    void ListValues();
    void on_dsbBlankingTime_valueChanged(double);
    void on_hsBlankingTime_valueChanged();
    void on_dsbFixedOffTime_valueChanged(double);
    void on_hsFixedOffTime_valueChanged();
    void on_dsbMixedDecayTime_valueChanged(double);
    void on_hsMixedDecayTime_valueChanged();
    void on_cbEnableAdvancedDriverSetup_stateChanged(int state);
    void on_btnReadDrvValues_clicked();
    void on_btnWriteDrvValues_clicked();
    void on_btnResetFaults_clicked();
    // The step-mode and decay-mode lists, filled at start-up.
    void FillDriverSetupLists();

    // --- Configuration list and settings files (app/configurationlist.cpp) ---
    void on_cbConfigurations_currentIndexChanged(int);
    // Stores the record and the trajectory block under name: updates the
    // entry of that name or appends one, and makes it current without
    // applying it.
    void UpsertConfiguration(const QString& name);
    // The built-in entries at start-up, the first one applied.
    void InitConfigurationList();
    void on_pbSaveSettings_clicked(); // app/settingsfilebuttons.cpp
    void on_pbLoadSettings_clicked(); // app/settingsfilebuttons.cpp

    // --- Step/Dir speed control (app/stepcontrolpanel.cpp) ---
    void on_dialMaxStepSpeed_valueChanged(int value);
    void on_hsStepSpeed_valueChanged(int);
    void on_hsStepSpeed_sliderReleased();
    void on_btnSetFrequency_clicked();
    void on_btnStopStepDir_clicked();
    void on_dialStepSpeed_valueChanged();
    void on_btnSetDefault_clicked();
    void on_btnRunStop_clicked();

    // --- Position control and navigation (app/positionpanel.cpp) ---
    void TrajDataChanged();
    // The refresh without its send: reads the controls into the trajectory
    // block, applies the limits and the speed page ranges.
    void RefreshTrajectoryControls();
    // The fan-in, connected once at start-up and never disconnected.
    void ConnectPositionFanIn();
    // Resumes (true) or suspends (false) the fan-in.
    void ConnectToPositionValueChanged(bool state);
    void PositionValueChanged(); // the fan-in's way into TrajDataChanged
    void on_vsFinPos_valueChanged();
    void on_sbFinPos_valueChanged(int);
    void on_sbPosLimitUpper_valueChanged(int);
    void on_sbPosLimitLower_valueChanged(int);
    void on_btnLargDec_clicked();
    void on_btnSmallDec_clicked();
    void on_btnSmallInc_clicked();
    void on_btnLargInc_clicked();
    void on_hsReqSpeed_valueChanged();
    void on_sbReqSpeed_valueChanged(int);
    void on_btnWriteTraj_clicked();
    void on_btnStopTraj_clicked();
    void on_btnZeroCurPos_clicked();
    void on_btnTestBIN1_clicked();
    void on_btnTestBIN2_clicked();
    void on_cbEnableBINxButtonsPosCtrl_toggled();
    void on_cbEnableAutoRunPosCtrl_toggled();
    void on_sbVmax_valueChanged(int);

    // --- DC-motor PWM control (app/pwmpanel.cpp) ---
    // The fan-in, connected once at start-up and never disconnected.
    void ConnectPWMFanIn();
    // Resumes (true) or suspends (false) the fan-in.
    void ConnectToPWMValueChanged(bool state);
    void PWMValueChanged();
    void ControlValues2PWMSettings();
    void on_sbPWM_A_valueChanged(int);
    void on_sbPWM_B_valueChanged(int);
    void on_vsPWM_A_valueChanged(int);
    void on_vsPWM_B_valueChanged(int);
    void on_dialPWMFreq_valueChanged(int);
    void on_sbPWMFreq_valueChanged(int);
    void on_btnSetPWM_clicked();
    void on_btnStopPWM_clicked();
    void on_gbPWMControl_toggled(bool);
    // Takes the bridges into or out of DC-motor mode as gbPWMControl now
    // shows, through the controller.
    void SwitchDCMotorMode();
    // The controller's duties and frequency, shown without sending them again.
    void ShowPWM();
    // What the mode switch leaves the widgets showing.
    void ShowDCMotorMode(bool dcMotor);
    // The target the controller moved (Set zero), shown without a refresh.
    void ShowTargetPosition();

    // --- Firmware tab (app/firmwarepanel.cpp) ---
    void UpdateFWProgressBar(int progress); // newFWProgressValueAvailable
    void on_btnGetDeviceInfo_clicked();
    void on_btnRestart_clicked();
    void on_btnFullUpdate_clicked();

    // --- The Device menu (app/modulechooser.cpp) ---
    void InitModuleChooser();
    // The modules on the bus, as the menu opens.
    void FillModuleMenu();
    // Connects the module at path in place of the held one.
    void ChooseModule(const QByteArray& path);

    // --- Keyboard and screen-reader access (app/keyboardaccess.cpp) ---
    // Names, focus, the Stop shortcut and the typed max speed; at the end of start-up.
    void SetUpKeyboardAccess();
    // What the tab's own Stop button of the reported mode does.
    void StopWhatMoves();
    // The voltage, temperature and motor current as text, at the charts' pace.
    void ShowLiveValueNames();

private:
    void SetVisitUsLink();
    void ConnectDeviceSignals();
    // The controller's signals, and its switches kept as their boxes show.
    void ConnectController();

    // Message boxes of the device object; lives as long as the window.
    OperatorPrompt* operatorPrompt = nullptr;

    QMenu* moduleMenu = nullptr; // the Device menu
    // Owned (a child); the current maxima in force are its limits.
    ModuleController* controller = nullptr;
    // Redraw pacing of the two charts (children of the charts).
    ChartRefresh* tempRefresh = nullptr;
    ChartRefresh* posRefresh = nullptr;
    qint32 rtReportCount = 0; // counted by DisplayRTData, never reset
    int shownFaultFlags = -1; // the fault flags pteFaults shows; -1: none yet
    // Display pacing of the live position and speed (children of the boxes).
    LiveReadout* posReadout = nullptr;
    LiveReadout* speedReadout = nullptr;

    void RecordingFailed(const QString& message);
    // Made when recording is first asked for.
    RealTimeRecorder* recorder = nullptr;

    // What keeps the panels' own widget writes from echoing back as edits.
    PanelEchoGuards echo;

    // Hidden workbench mode (F12): register listing, test buttons, higher
    // current limits.
    bool workbenchMode = false;
    // Time bases of the real-time chart and of the position chart.
    QElapsedTimer rtChartClock;
    QElapsedTimer posChartClock;
    // The recording's time base, started with the first recording; read
    // like the chart clocks, so that tests and benchmarks can run it on
    // simulated time.
    QElapsedTimer recordingClock;
    // The configuration list shown in cbConfigurations; the controller
    // applies and stores its entries.
    ConfigurationStore configurations;
};
