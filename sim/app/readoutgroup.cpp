/*
 * Shows, in labeled rows, what the module reports: link state from the virtual bus, and mode,
 * status, position, speed, temperature and voltage from the module's reported live values, with
 * winding current taken from the module itself. Refresh rewrites every label each time it is
 * called.
 */
#include "readoutgroup.h"

#include "device/driverstatustexts.h"
#include "device/zorvekdrv.h"
#include "sim/virtualbus.h"

#include <QFormLayout>
#include <QLabel>

namespace {
QString ModeText(int mode)
{
    switch (mode) {
    case DriverMode::defaultStepDir:
        return "Default (ext Step/Dir)";
    case DriverMode::stepDir:
        return "Step/Dir";
    case DriverMode::dcMotor:
        return "DC motor (2x)";
    case DriverMode::trajectory:
        return "Trajectory";
    case DriverMode::binxUpDown:
        return "BINx Up/Down";
    case DriverMode::autoRun:
        return "Speed / Auto run mode";
    // A code outside the list shows its number, as in Unknown mode (9).
    default:
        return QString("Unknown mode (%1)").arg(mode);
    }
}

QString LinkText(const VirtualModule& module)
{
    if (!VirtualBus::IsPlugged(module))
        return "Unplugged";
    // Silence is checked before streaming, so a silent module never reads as Streaming; the handle
    // count follows, as in Streaming, 1 open handle(s).
    QString text = module.IsSilent()      ? "Plugged in, silent"
                   : module.IsStreaming() ? "Streaming"
                                          : "Plugged in";
    return text + QString(", %1 open handle(s)").arg(VirtualBus::OpenHandles(module));
}
} // namespace

ReadoutGroup::ReadoutGroup(VirtualModule& module, QWidget* parent)
    : QGroupBox("What the module does", parent), module(module)
{
    // The layout installs itself on the group; AddRow fetches it through layout(), so it must
    // exist before the first row.
    new QFormLayout(this);
    linkLabel = AddRow("Link", "lblBenchLink");
    modeLabel = AddRow("Mode", "lblBenchMode");
    statusLabel = AddRow("Status", "lblBenchStatus");
    positionLabel = AddRow("Position", "lblBenchPosition");
    speedLabel = AddRow("Speed", "lblBenchSpeed");
    currentLabel = AddRow("Winding current", "lblBenchCurrent");
    temperatureLabel = AddRow("Temperature", "lblBenchTemperature");
    voltageLabel = AddRow("Supply voltage", "lblBenchVoltage");
    Refresh();
}

QLabel* ReadoutGroup::AddRow(const char* caption, const char* objectName)
{
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    static_cast<QFormLayout*>(layout())->addRow(caption, label);
    return label;
}

void ReadoutGroup::Refresh()
{
    // A copy, so all the labels show one reading.
    const VirtualModule::Live live = module.ReportedLive();
    linkLabel->setText(LinkText(module));
    modeLabel->setText(ModeText(live.mode));
    statusLabel->setText(DriverStatusText(live.statusCode));
    positionLabel->setText(QString("%1 steps").arg(live.position));
    speedLabel->setText(QString("%1 steps/s").arg(live.speed));
    // Two decimals: 1.5 reads 1.50 A.
    currentLabel->setText(QString("%1 A").arg(module.WindingCurrent(), 0, 'f', 2));
    temperatureLabel->setText(QString("%1 °C").arg(live.Temperature(), 0, 'f', 1));
    voltageLabel->setText(QString("%1 V").arg(live.Voltage(), 0, 'f', 1));
}
