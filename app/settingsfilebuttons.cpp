// "Save settings to file" and "Load settings from file": the settings file
// and the configuration entry named after it.

#include "control/modulecontroller.h"
#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "settingsfiledialogs.h"
#include "ui_mainwindow.h"

namespace {
// The entry's name is the file name after the last "/". A ';' would split
// the configuration text into more fields than it has, so it becomes ','.
QString EntryNameOf(const QString& path)
{
    QString name = path.section('/', -1);
    name.replace(';', ',');
    return name;
}
} // namespace

void MainWindow::on_pbSaveSettings_clicked()
{
    const QString fileName = SettingsFileDialogs::askSaveFileName(
        this, tr("Save settings to file..."), QString(), tr("Zorvek Setting Files (*.zvs)"));
    if (fileName.isEmpty()) {
        logger->write("Saving settings to file canceled.");
        return;
    }
    ControlValues2DrvSettings();
    if (!controller->SaveSettingsFile(fileName)) {
        logger->write("Settings could not be saved to file: " + fileName);
        return;
    }
    logger->write("Settings saved to file: " + fileName);

    // Removing the current entry makes another one current: nothing is applied.
    EchoGuard::Scope quiet(echo.configurationSelection);
    const int custom = configurations.IndexOf("Custom settings");
    if (custom >= 0) {
        configurations.Remove(custom);
        ui->cbConfigurations->removeItem(custom);
    }
    UpsertConfiguration(EntryNameOf(fileName));
}

void MainWindow::on_pbLoadSettings_clicked()
{
    const QString fileName = SettingsFileDialogs::askOpenFileName(
        this, tr("Load settings from file..."), QString(), tr("Zorvek Setting Files (*.zvs)"));
    if (fileName.isEmpty()) {
        logger->write("Loading settings from file canceled.");
        return;
    }
    // A refused value keeps the record's value, which the panel then shows
    // (the boxes may show something else until then: "Read values from
    // driver" empties some before the reply comes).
    if (!controller->LoadSettingsFile(fileName))
        return;
    logger->write("Settings loaded from file: " + fileName);
    UpsertConfiguration(EntryNameOf(fileName));
}
