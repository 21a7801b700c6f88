/*
 * Lets a person pick a firmware scenario and apply it, and shows the version, mode and signature
 * the module now carries. Each list item keeps its scenario kind as item data, which ApplyScenario
 * reads back; applying plugs the module in again, and the label is redone at once.
 */
#include "firmwaregroup.h"

#include "sim/firmwarescenario.h"
#include "sim/virtualmodule.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FirmwareGroup::FirmwareGroup(VirtualModule& module, QWidget* parent)
    : QGroupBox("Firmware", parent), module(module), scenarioBox(new QComboBox(this)),
      identityLabel(new QLabel(this))
{
    scenarioBox->setObjectName("cbFirmwareScenario");
    identityLabel->setObjectName("lblFirmwareIdentity");
    for (const auto& entry : FirmwareScenario::Entries())
        scenarioBox->addItem(entry.caption, static_cast<int>(entry.kind));
    auto* applyButton = new QPushButton("Apply (plugs the module in again)", this);
    applyButton->setObjectName("pbApplyFirmwareScenario");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scenarioBox);
    layout->addWidget(applyButton);
    layout->addWidget(identityLabel);
    connect(applyButton, &QPushButton::clicked, this, &FirmwareGroup::ApplyScenario);
    Refresh();
}

void FirmwareGroup::Refresh()
{
    const VirtualModule::Config& config = module.Configuration();
    // Each version byte prints as two zero-padded hex digits, so a high byte of 1 and a low byte
    // of 0x21 read 0x0121; any mode byte but the boot loader's reads as application, any signature
    // but the valid one as corrupted.
    identityLabel->setText(
        QString("AP: 0x%1%2, %3, signature %4")
            .arg(config.appVersionHigh, 2, 16, QChar('0'))
            .arg(config.appVersionLow, 2, 16, QChar('0'))
            .arg(config.modeByte == ModuleIdentity::bootloaderModeByte ? "boot loader"
                                                                       : "application")
            .arg(config.signature == ModuleIdentity::validSignature ? "valid" : "corrupted"));
}

void FirmwareGroup::ApplyScenario()
{
    const auto kind = static_cast<FirmwareScenario::Kind>(scenarioBox->currentData().toInt());
    FirmwareScenario::Apply(module, kind);
    Refresh();
}
