/*
 * Shows the module's six input pins as toggle buttons in a grid and sets a pin when its button is
 * clicked. Refresh reads every pin from the module's live values, so changes made elsewhere show
 * on the next tick.
 */
#include "inputsgroup.h"

#include "sim/virtualmodule.h"

#include <QGridLayout>
#include <QPushButton>

namespace {
struct PinRow
{
    std::uint8_t pinMask;
    const char* objectName;
    const char* caption;
};

constexpr PinRow pinRows[] = {
    {InputReport::pinEnable, "pbInputEnable", "Enable"},
    {InputReport::pinStep, "pbInputStep", "STEP"},
    {InputReport::pinDir, "pbInputDir", "DIR"},
    {InputReport::pinBIN1, "pbInputBin1", "BIN1"},
    {InputReport::pinBIN2, "pbInputBin2", "BIN2"},
    {InputReport::pinEndSwitch, "pbInputEndSwitch", "End switch"},
};
constexpr int switchesPerRow = 3;
} // namespace

InputsGroup::InputsGroup(VirtualModule& module, QWidget* parent)
    : QGroupBox("Inputs", parent), module(module)
{
    auto* layout = new QGridLayout(this);
    int index = 0;
    for (const PinRow& row : pinRows) {
        auto* button = new QPushButton(row.caption, this);
        button->setObjectName(row.objectName);
        button->setCheckable(true);
        // Three to a row: index 4 (BIN2) lands on row 1, column 1.
        layout->addWidget(button, index / switchesPerRow, index % switchesPerRow);
        ++index;
        const std::uint8_t mask = row.pinMask;
        // clicked comes from the person only, never from Refresh.
        connect(button, &QPushButton::clicked, this, [this, mask](bool on) { SetInput(mask, on); });
        switches.push_back({mask, button});
    }
    Refresh();
}

void InputsGroup::Refresh()
{
    const VirtualModule::Live& live = module.LiveValues();
    for (const Switch& entry : switches)
        entry.button->setChecked(live.Input(entry.pinMask));
}

void InputsGroup::SetInput(std::uint8_t pinMask, bool on)
{
    // The enable pin goes through the module's own method; the other pins are set straight in its
    // live values.
    if (pinMask == InputReport::pinEnable)
        module.SetEnableInput(on);
    else
        module.LiveValues().SetInput(pinMask, on);
}
