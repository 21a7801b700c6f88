#pragma once

#include <QWidget>

class FaultsGroup;
class FirmwareGroup;
class InputsGroup;
class PowerGroup;
class QTimer;
class ReadoutGroup;
class VirtualModule;

// The "Virtual bench": a second top-level window from which a person acts
// on the virtual module while the application talks to it. It gathers the
// groups and refreshes them from the module on a timer.
class BenchWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int refreshPeriodMs = 200;

    explicit BenchWindow(VirtualModule& module, QWidget* parent = nullptr);
    // Shows the module's present state in every group.
    void Refresh();

private:
    PowerGroup* power;
    InputsGroup* inputs;
    FaultsGroup* faults;
    FirmwareGroup* firmware;
    ReadoutGroup* readout;
    QTimer* refreshTimer;
};
