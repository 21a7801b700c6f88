// The configuration list: named sets of driver settings, each with the
// trajectory block stored beside it, shown in cbConfigurations. Entry i is
// the combo box's item i, configurationTexts[i] and trajectoryBlocks[i].

#include "appglobals.h"
#include "device/logger.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

namespace {
const char* const builtInTexts[] = {
    "Default configuration;3;2.2;1.0;85;0.5;1;5;1.0;0;0.5;15.0;0;0",
    "Low temp configuration;3;2.2;1.0;45;0.5;1;5;1.0;0;0.5;15.0;0;0",
};

QString NameOf(const QString& configurationText)
{
    return configurationText.section(';', 0, 0);
}
} // namespace

void MainWindow::InitConfigurationList()
{
    // 16.
    configurationTexts.clear();
    for (const char* text : builtInTexts)
        configurationTexts.append(text);
    // 17. The trajectory block as the position controls left it.
    for (int i = 0; i < configurationTexts.size(); ++i)
        trajectoryBlocks[i] = zorvekDrv.Trajectory;
    // 18. The first name makes index 0 current, which applies that entry
    // through the by-name connection.
    for (const QString& text : configurationTexts)
        ui->cbConfigurations->addItem(NameOf(text));
    // 19.
    ui->cbConfigurations->setCurrentIndex(0);
}

// Applies the selected entry to the record, the trajectory block and the
// widgets; nothing is sent to the module.
void MainWindow::on_cbConfigurations_currentIndexChanged(int)
{
    if (echo.configurationSelection.IsRaised())
        return;
    const int i = ui->cbConfigurations->currentIndex();
    if (i < 0 || i >= configurationTexts.size())
        return;
    zorvekDrv.List2DrvSettings(configurationTexts.at(i));
    zorvekDrv.Trajectory = trajectoryBlocks[i];
    DrvSettings2ControlValues();
    CheckEnableConstraints();
}

void MainWindow::UpsertConfiguration(const QString& name)
{
    QComboBox* list = ui->cbConfigurations;
    // The selection changes below store; they apply nothing.
    EchoGuard::Scope quiet(echo.configurationSelection);

    int found = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == name) {
            found = i;
            break;
        }
    }
    const QString text = name + ";" + zorvekDrv.DrvSettings2List();
    if (found >= 0) {
        list->setCurrentIndex(found);
        configurationTexts[found] = text;
        trajectoryBlocks[found] = zorvekDrv.Trajectory;
    } else if (list->count() >= configurationCapacity) {
        if (logger)
            logger->write(QString("Configuration list is full (%1 entries): \"%2\" was not stored.")
                              .arg(configurationCapacity)
                              .arg(name));
    } else {
        const int index = list->count();
        configurationTexts.append(text);
        trajectoryBlocks[index] = zorvekDrv.Trajectory;
        list->addItem(name);
        list->setCurrentIndex(index);
    }
}
