#pragma once

// The valid set of every settings-file key, and the checks built on it: the
// checks of a whole settings file (the command line's --check-settings and
// the window's loader use the same code) and the last check of the driver
// settings, trajectory and name before they are sent to the module.
// Widget-free: Qt Core only.

#include "device/zorvekdrv.h"

#include <QString>
#include <QVector>

// Limits that are not fixed by the predriver but by the front end: the
// window allows higher currents in workbench mode (15 A, 6 A otherwise;
// the reduced current box always stops at 6 A).
struct SettingsLimits
{
    double FullScaleCurrentMax = 6.0; // A
    double IdleCurrentMax = 6.0;      // A
    double ReducedCurrentMax = 6.0;   // A

    static SettingsLimits ForWorkbench(bool workbenchMode);
};

// One thing wrong with a settings file (or with a record about to be sent).
struct SettingsProblem
{
    QString key;   // "DriverSettings/StepMode"; empty when the whole file is meant
    QString value; // the value as the file holds it (empty when there is none)
    QString text;  // what is wrong, e.g. "out of range (0 to 8)"
};

namespace SettingsCheck {

// A larger file is refused whole: no settings file the program writes
// comes near it.
constexpr qint64 maxFileBytes = 1024 * 1024;

// Every problem of a settings file, in the order of the keys as the program
// writes them: a value outside its key's valid set (reserved codes
// included), a value that does not read as its type, a key the program does
// not know, a lower position limit above the upper one, a file larger than
// maxFileBytes (then the only problem), a file that cannot be read. An
// empty result means the file loads as it is.
QVector<SettingsProblem> CheckSettingsFile(const QString& fileName, const SettingsLimits& limits);

// The fields of a record that the module must never be sent as they are
// (each named by its settings-file key). Empty when the record may go out.
QVector<SettingsProblem> CheckDriverSettings(const DriverSettingsRecord& settings,
                                             const SettingsLimits& limits);
QVector<SettingsProblem> CheckTrajectory(const TrajectoryData& trajectory);

// "<key>=<value>: <text>", or the text alone for a problem of the whole file.
QString ProblemLine(const SettingsProblem& problem);

} // namespace SettingsCheck
