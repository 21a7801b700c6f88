#pragma once

#include "settingsfiledialogs.h"

// Where the chart export and the recorder get their file names: the
// toolkit's save-file dialog, replaceable by tests (same form as the
// settings-file dialogs).
namespace ExportFileDialog {

extern SettingsFileDialogs::AskFileName askSaveFileName;

} // namespace ExportFileDialog
