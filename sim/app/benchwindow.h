#pragma once

#include <QWidget>

#include <vector>

class FaultsGroup;
class FirmwareGroup;
class InputsGroup;
class PowerGroup;
class QComboBox;
class QGridLayout;
class QTimer;
class ReadoutGroup;
class VirtualModule;

// The "Virtual bench": a second top-level window from which a person acts
// on a virtual module while the application talks to it. It gathers the
// groups and refreshes them from the module on a timer. With several
// modules, a list at its top chooses the one the groups act on.
class BenchWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int refreshPeriodMs = 200;

    explicit BenchWindow(VirtualModule& module, QWidget* parent = nullptr);
    explicit BenchWindow(const std::vector<VirtualModule*>& modules, QWidget* parent = nullptr);
    // Shows the module's present state in every group.
    void Refresh();
    // The module the groups act on.
    VirtualModule& Module() const { return *modules.at(shown); }

private:
    // Makes the groups for module index (of modules), in place of any before.
    void ShowModule(int index);

    std::vector<VirtualModule*> modules;
    int shown = 0;
    QGridLayout* layout;
    QComboBox* chooser;
    PowerGroup* power = nullptr;
    InputsGroup* inputs = nullptr;
    FaultsGroup* faults = nullptr;
    FirmwareGroup* firmware = nullptr;
    ReadoutGroup* readout = nullptr;
    QTimer* refreshTimer;
};
