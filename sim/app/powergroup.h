#pragma once

#include <QGroupBox>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSlider;
class VirtualModule;

// Connection and power of the module: plug in and unplug, the supply
// voltage (0 to 48 V) and the ambient temperature, and making it silent.
class PowerGroup : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr double maximumVolts = 48.0;

    explicit PowerGroup(VirtualModule& module, QWidget* parent = nullptr);
    // Takes in what changed on the module's side (a restart, a test).
    void Refresh();

private:
    void TogglePlug();
    void SetSupplyVoltage(double volts);
    void SetAmbient(double celsius);

    VirtualModule& module;
    QPushButton* plugButton;
    QDoubleSpinBox* voltageBox;
    QSlider* voltageSlider;
    QDoubleSpinBox* ambientBox;
    QCheckBox* silentBox;
};
