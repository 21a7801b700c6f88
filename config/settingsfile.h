#pragma once

// Settings files (.zvs): the driver settings record and the trajectory
// settings as an INI file with the groups "DriverSettings" and
// "TrajectorySettings", written and read key by key through the field
// table (config/settingsfields.h). The register codes are not stored; the
// setup rules derive them from the times and the predriver speed.

#include "config/records.h"
#include "config/settingslimits.h"

#include <QString>

#include <functional>

// Where the loader's lines go (the window's log, the command line's stderr).
using SettingsLog = std::function<void(const QString& line)>;

// Writes both records; false when the file could not be written.
bool SaveSettings(const QString& fileName, const DriverSettingsRecord& settings,
                  const TrajectoryData& trajectory);

// Reads them back key by key: a valid value is taken; a missing key gives
// its default as its box would show it, or keeps the field when the default
// is "not set"; a value outside its key's valid set, or one that does not
// read, keeps the field with a log line, as do swapped position limits. False,
// with a log line and nothing changed, for a file larger than 1 MiB.
bool LoadSettings(const QString& fileName, DriverSettingsRecord& settings,
                  TrajectoryData& trajectory, const SettingsLimits& limits, const SettingsLog& log);
