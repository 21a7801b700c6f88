/*
 * Supplies the default file-name prompt: a lambda that hands its arguments straight to the
 * toolkit's save dialog.
 */
#include "exportfiledialog.h"

#include <QFileDialog>

namespace ExportFileDialog {

SettingsFileDialogs::AskFileName askSaveFileName =
    [](QWidget* parent, const QString& caption, const QString& directory, const QString& filter) {
        // An empty string comes back when the operator cancels the dialog.
        return QFileDialog::getSaveFileName(parent, caption, directory, filter);
    };

} // namespace ExportFileDialog
