/*
 * Controls the module's link and supply: a button plugs it in or pulls it out through the virtual
 * bus, a spin box and slider set the supply voltage, a second box sets the ambient temperature,
 * and a checkbox makes it silent. Voltage and temperature go into the module's physics, the
 * voltage also into its live values. Refresh follows only the plug state and silence from the
 * module.
 */
#include "powergroup.h"

#include "sim/virtualbus.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace {
// The slider counts tenths of a volt, matching the box's one decimal: 0 to 480 for 0 to 48 V.
constexpr int sliderStepsPerVolt = 10;
constexpr double minimumAmbient = -20.0;
constexpr double maximumAmbient = 120.0;
} // namespace

PowerGroup::PowerGroup(VirtualModule& module, QWidget* parent)
    : QGroupBox("Connection and power", parent), module(module), plugButton(new QPushButton(this)),
      voltageBox(new QDoubleSpinBox(this)), voltageSlider(new QSlider(Qt::Horizontal, this)),
      ambientBox(new QDoubleSpinBox(this)),
      silentBox(new QCheckBox("Silent (answers nothing, streams nothing)", this))
{
    plugButton->setObjectName("pbPlug");
    voltageBox->setObjectName("dsbSupplyVoltage");
    voltageSlider->setObjectName("hsSupplyVoltage");
    ambientBox->setObjectName("dsbAmbientTemperature");
    silentBox->setObjectName("cbSilent");

    voltageBox->setRange(0.0, maximumVolts);
    voltageBox->setDecimals(1);
    voltageBox->setSingleStep(0.5);
    voltageBox->setSuffix(" V");
    voltageSlider->setRange(0, static_cast<int>(maximumVolts * sliderStepsPerVolt));
    ambientBox->setRange(minimumAmbient, maximumAmbient);
    ambientBox->setDecimals(1);
    ambientBox->setSuffix(" °C");

    auto* voltageRow = new QHBoxLayout;
    voltageRow->addWidget(voltageBox);
    voltageRow->addWidget(voltageSlider, 1);
    auto* layout = new QFormLayout(this);
    layout->addRow(plugButton);
    layout->addRow("Supply voltage", voltageRow);
    layout->addRow("Ambient temperature", ambientBox);
    layout->addRow(silentBox);

    Refresh();
    // The starting values are set before the signals are connected, so filling the widgets writes
    // nothing back into the module.
    voltageBox->setValue(module.Physics().supplyVolts);
    // 24.0 V gives slider position 240.
    voltageSlider->setValue(
        static_cast<int>(std::lround(voltageBox->value() * sliderStepsPerVolt)));
    ambientBox->setValue(module.Physics().ambientCelsius);

    connect(plugButton, &QPushButton::clicked, this, &PowerGroup::TogglePlug);
    // Box and slider follow each other; setting an equal value emits nothing,
    // so the pair settles after one round.
    connect(voltageBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this](double volts) {
                voltageSlider->setValue(static_cast<int>(std::lround(volts * sliderStepsPerVolt)));
                SetSupplyVoltage(volts);
            });
    // Dragging to 123 sets the box to 12.3 V; the box's own signal then writes the voltage, and
    // its slider update emits nothing as the value is unchanged.
    connect(voltageSlider, &QSlider::valueChanged, this, [this](int steps) {
        voltageBox->setValue(static_cast<double>(steps) / sliderStepsPerVolt);
    });
    connect(ambientBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &PowerGroup::SetAmbient);
    // Only clicked is connected, so the setChecked in Refresh does not set silence again.
    connect(silentBox, &QCheckBox::clicked, this,
            [this](bool silent) { this->module.SetSilent(silent); });
}

void PowerGroup::Refresh()
{
    plugButton->setText(VirtualBus::IsPlugged(module) ? "Unplug" : "Plug in");
    silentBox->setChecked(module.IsSilent());
}

void PowerGroup::TogglePlug()
{
    // Plugging in uses Replug, the same call that restarts the module after a firmware change.
    if (VirtualBus::IsPlugged(module))
        VirtualBus::Unplug(module);
    else
        VirtualBus::Replug(module);
    Refresh();
}

void PowerGroup::SetSupplyVoltage(double volts)
{
    module.Physics().supplyVolts = volts;
    // A device-info reply before the next real-time report shows it too.
    module.LiveValues().SetVoltage(volts);
}

void PowerGroup::SetAmbient(double celsius)
{
    module.Physics().ambientCelsius = celsius;
}
