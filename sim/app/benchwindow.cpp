#include "benchwindow.h"

#include "faultsgroup.h"
#include "firmwaregroup.h"
#include "inputsgroup.h"
#include "powergroup.h"
#include "readoutgroup.h"

#include <QGridLayout>
#include <QTimer>

BenchWindow::BenchWindow(VirtualModule& module, QWidget* parent)
    : QWidget(parent), power(new PowerGroup(module, this)), inputs(new InputsGroup(module, this)),
      faults(new FaultsGroup(module, this)), firmware(new FirmwareGroup(module, this)),
      readout(new ReadoutGroup(module, this)), refreshTimer(new QTimer(this))
{
    setObjectName("VirtualBench");
    setWindowTitle("Virtual bench");
    auto* layout = new QGridLayout(this);
    layout->addWidget(power, 0, 0);
    layout->addWidget(readout, 0, 1);
    layout->addWidget(inputs, 1, 0);
    layout->addWidget(faults, 1, 1, 2, 1);
    layout->addWidget(firmware, 2, 0);

    connect(refreshTimer, &QTimer::timeout, this, &BenchWindow::Refresh);
    refreshTimer->start(refreshPeriodMs);
}

void BenchWindow::Refresh()
{
    power->Refresh();
    inputs->Refresh();
    faults->Refresh();
    firmware->Refresh();
    readout->Refresh();
}
