#pragma once

// Settings for Python: the field table as the description of
// zorvek88.Settings, the records as a dict keyed by the settings-file keys,
// and a dict written as a settings file, so that every check and every
// load runs through the same file code as the window's and the command
// line's.

#include "config/records.h"

#include "pybind.h"

#include <QString>
#include <QStringList>

// One dict per key of the field table: name, key, group, kind ("int",
// "float", "bool", "str"), unit, minimum, maximum, is_list, list_texts.
pybind11::list SettingsFieldTable();
// The records' values by key name ("StepMode").
pybind11::dict SettingsValues(const DriverSettingsRecord& settings,
                              const TrajectoryData& trajectory);
// Writes the keys of values (names, with or without their group) as a
// settings file; unknown names are written as they are, for the check to
// name them.
void WriteSettingsDict(const pybind11::dict& values, const QString& fileName);
// The check of a settings file, as the command line's --check-settings
// makes it: every problem line, and "<file> holds no settings" for a file
// without any key. Empty when the file loads as it is.
QStringList SettingsFileProblems(const QString& fileName);
// The values of a Settings object or a plain dict as a dict.
pybind11::dict SettingsDict(const pybind11::object& settings);
// A Settings object of zorvek88.settings for a dict of values.
pybind11::object MakeSettings(const pybind11::dict& values);
