// The configuration list: named sets of driver settings, each with the
// trajectory block stored beside it, shown in cbConfigurations. Entry i is
// the combo box's item i, configurationTexts[i] and trajectoryBlocks[i].

#include "appglobals.h"
#include "device/logger.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::InitConfigurationList()
{
    // 16. - 17. The built-in entries, each with the trajectory block as the
    // position controls left it.
    ConfigurationStore::Reset(zorvekDrv.Trajectory());
    // 18. The first name makes index 0 current, which applies that entry
    // through the by-name connection.
    for (const QString& text : configurationTexts)
        ui->cbConfigurations->addItem(ConfigurationStore::NameOf(text));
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
    zorvekDrv.SetTrajectory(trajectoryBlocks[i]);
    DrvSettings2ControlValues();
    CheckEnableConstraints();
}

void MainWindow::UpsertConfiguration(const QString& name)
{
    // The selection changes below store; they apply nothing.
    EchoGuard::Scope quiet(echo.configurationSelection);
    const int count = configurationTexts.size();
    const int index =
        ConfigurationStore::Upsert(name, zorvekDrv.DrvSettings2List(), zorvekDrv.Trajectory());
    if (index < 0) {
        if (logger)
            logger->write(QString("Configuration list is full (%1 entries): \"%2\" was not stored.")
                              .arg(configurationCapacity)
                              .arg(name));
        return;
    }
    if (index == count)
        ui->cbConfigurations->addItem(name);
    ui->cbConfigurations->setCurrentIndex(index);
}
