/*
 * Shows the module's fault byte as six checkboxes, one per entry of faultRows, and writes a click
 * straight back into that byte. Refresh reads the whole byte each time, so bits the module sets or
 * clears itself appear on the next tick.
 */
#include "faultsgroup.h"

#include "sim/virtualmodule.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {
struct FaultRow
{
    std::uint8_t mask;
    const char* objectName;
    const char* caption;
};

constexpr FaultRow faultRows[] = {
    {InputReport::faultOvertemperature, "cbFaultOvertemperature", "Overtemperature shutdown"},
    {InputReport::faultOvercurrentA, "cbFaultOvercurrentA", "Channel A overcurrent"},
    {InputReport::faultOvercurrentB, "cbFaultOvercurrentB", "Channel B overcurrent"},
    {InputReport::faultPredriverA, "cbFaultPredriverA", "Channel A predriver fault"},
    {InputReport::faultPredriverB, "cbFaultPredriverB", "Channel B predriver fault"},
    {InputReport::faultUndervoltage, "cbFaultUndervoltage", "Supply voltage too low"},
};
} // namespace

FaultsGroup::FaultsGroup(VirtualModule& module, QWidget* parent)
    : QGroupBox("Faults", parent), module(module)
{
    auto* layout = new QVBoxLayout(this);
    for (const FaultRow& row : faultRows) {
        auto* box = new QCheckBox(row.caption, this);
        box->setObjectName(row.objectName);
        layout->addWidget(box);
        const std::uint8_t mask = row.mask;
        // Only clicked is connected, so the setChecked calls in Refresh never write back into the
        // module.
        connect(box, &QCheckBox::clicked, this, [this, mask](bool on) { SetFault(mask, on); });
        flags.push_back({mask, box});
    }
    Refresh();
}

void FaultsGroup::Refresh()
{
    const std::uint8_t faults = module.LiveValues().faultFlags;
    for (const Flag& flag : flags)
        flag.box->setChecked((faults & flag.mask) != 0);
}

void FaultsGroup::SetFault(std::uint8_t mask, bool on)
{
    std::uint8_t& faults = module.LiveValues().faultFlags;
    // The casts bring the int that | and ~ produce back to a byte; for a mask of 0x04, clearing
    // keeps every bit but 0x04, so the other faults stay as they were.
    faults =
        on ? static_cast<std::uint8_t>(faults | mask) : static_cast<std::uint8_t>(faults & ~mask);
}
