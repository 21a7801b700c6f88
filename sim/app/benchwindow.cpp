/*
 * Builds the bench window over one or several virtual modules and keeps its five groups pointed at
 * the chosen one. Choosing a module in the list deletes the groups and makes new ones for that
 * module, which refresh at once; a timer then refreshes all five every refreshPeriodMs. The groups
 * must exist before the first Refresh, so the constructor shows module 0 before it starts the
 * timer.
 */
#include "benchwindow.h"

#include "faultsgroup.h"
#include "firmwaregroup.h"
#include "inputsgroup.h"
#include "powergroup.h"
#include "readoutgroup.h"
#include "sim/virtualmodule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QTimer>

// Delegates with a one-element list, so the list at the top stays hidden.
BenchWindow::BenchWindow(VirtualModule& module, QWidget* parent)
    : BenchWindow(std::vector<VirtualModule*>{&module}, parent)
{
}

BenchWindow::BenchWindow(const std::vector<VirtualModule*>& modules, QWidget* parent)
    : QWidget(parent), modules(modules), layout(new QGridLayout(this)),
      chooser(new QComboBox(this)), refreshTimer(new QTimer(this))
{
    setObjectName("VirtualBench");
    setWindowTitle("Virtual bench");
    chooser->setObjectName("cbBenchModule");
    chooser->setAccessibleName("Virtual module");
    for (const VirtualModule* module : modules)
        chooser->addItem(
            QString::fromStdString(module->Name() + " (Serial: " + module->SerialText() + ")"));
    chooser->setVisible(modules.size() > 1);
    layout->addWidget(chooser, 0, 0, 1, 2);
    // Shown before the list is connected, so the index change from adding the first item does not
    // build the groups a second time.
    ShowModule(0);
    connect(chooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BenchWindow::ShowModule);

    connect(refreshTimer, &QTimer::timeout, this, &BenchWindow::Refresh);
    refreshTimer->start(refreshPeriodMs);
}

void BenchWindow::ShowModule(int index)
{
    if (index < 0 || index >= int(modules.size()))
        return;
    shown = index;
    for (QWidget* group : std::initializer_list<QWidget*>{power, inputs, faults, firmware, readout})
        delete group;
    VirtualModule& module = *modules.at(index);
    power = new PowerGroup(module, this);
    inputs = new InputsGroup(module, this);
    faults = new FaultsGroup(module, this);
    firmware = new FirmwareGroup(module, this);
    readout = new ReadoutGroup(module, this);
    layout->addWidget(power, 1, 0);
    layout->addWidget(readout, 1, 1);
    layout->addWidget(inputs, 2, 0);
    layout->addWidget(faults, 2, 1, 2, 1);
    layout->addWidget(firmware, 3, 0);
    Refresh();
}

void BenchWindow::Refresh()
{
    power->Refresh();
    inputs->Refresh();
    faults->Refresh();
    firmware->Refresh();
    readout->Refresh();
}
