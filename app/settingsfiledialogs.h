#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where the settings-file buttons get their file names: the toolkit's
// save-file and open-file dialogs, replaceable by tests. Each is called with
// the parent window, caption, start directory and filter, and returns the
// chosen path, or an empty text when the operator cancelled.
namespace SettingsFileDialogs {

using AskFileName = std::function<QString(QWidget* parent, const QString& caption,
                                          const QString& directory, const QString& filter)>;

extern AskFileName askSaveFileName;
extern AskFileName askOpenFileName;

} // namespace SettingsFileDialogs
