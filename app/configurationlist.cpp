// The configuration list: named sets of driver settings, each with the
// trajectory block stored beside it, shown in cbConfigurations. Entry i is
// the combo box's item i and the window's configurations entry i.

#include "config/configurationstore.h"
#include "control/modulecontroller.h"
#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::InitConfigurationList()
{
    // 16. - 17. The built-in entries, each with the trajectory block as the
    // position controls left it.
    configurations.Reset(controller->Trajectory());
    controller->SetConfigurations(&configurations);
    // 18. The first name makes index 0 current, which applies that entry
    // through the by-name connection.
    for (const QString& text : configurations.Texts())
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
    if (controller->ApplyConfiguration(ui->cbConfigurations->currentIndex()))
        CheckEnableConstraints();
}

void MainWindow::UpsertConfiguration(const QString& name)
{
    // The selection changes below store; they apply nothing.
    EchoGuard::Scope quiet(echo.configurationSelection);
    const int count = configurations.Count();
    const int index = controller->StoreConfiguration(name);
    if (index < 0)
        return;
    if (index == count)
        ui->cbConfigurations->addItem(name);
    ui->cbConfigurations->setCurrentIndex(index);
}
