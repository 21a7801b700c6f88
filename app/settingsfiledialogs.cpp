/*
 * Defines the two default file-name askers as lambdas over QFileDialog's blocking static dialogs,
 * held in std::function globals so that assignment can swap them.
 */
#include "settingsfiledialogs.h"

#include <QFileDialog>

namespace SettingsFileDialogs {

AskFileName askSaveFileName = [](QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) {
    // The empty string on cancel comes straight from QFileDialog.
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
};

AskFileName askOpenFileName = [](QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
};

} // namespace SettingsFileDialogs
