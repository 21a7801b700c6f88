#pragma once

#include <QGroupBox>

class QComboBox;
class QLabel;
class VirtualModule;

// Picks the firmware the module carries and power-cycles it into that state.
class FirmwareGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit FirmwareGroup(VirtualModule& module, QWidget* parent = nullptr);
    void Refresh();

private:
    void ApplyScenario();

    VirtualModule& module;
    QComboBox* scenarioBox;
    QLabel* identityLabel;
};
