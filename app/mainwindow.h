#pragma once

#include <QMainWindow>

QT_BEGIN_NAMESPACE
namespace Ui {
class MainWindow;
}
QT_END_NAMESPACE

class Logger;
class OperatorPrompt;
class QKeyEvent;

// The one window. It owns the form and the log; the panel logic behind each
// tab is defined in the folder of its subsystem (config/, motion/, app/)
// as members of this class, so this file only gathers their declarations.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow* ui;
    Logger* logger = nullptr;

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

    // --- Driver setup panel (config/driversetuppanel.cpp) ---
    void DisplayDrvValues(); // newDriverValuesAvailable

    // --- Configuration list and settings files (config/configurationlist.cpp) ---

    // --- Step/Dir speed control (motion/stepcontrolpanel.cpp) ---

    // --- Position control and navigation (motion/positionpanel.cpp) ---

    // --- DC-motor PWM control (motion/pwmpanel.cpp) ---

    // --- Firmware tab (app/firmwarepanel.cpp) ---
    void UpdateFWProgressBar(); // newFWProgressValueAvailable
    void on_btnGetDeviceInfo_clicked();
    void on_btnRestart_clicked();
    void on_btnFullUpdate_clicked();

private:
    void SetVisitUsLink();
    void ConnectDeviceSignals();

    // Message boxes of the device object; lives as long as the window.
    OperatorPrompt* operatorPrompt = nullptr;
};
