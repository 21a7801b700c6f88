#pragma once

// The valid set of every settings-file key, and the checks built on it: the
// check of a whole settings file (the command line's --check-settings and
// the window's loader read files through the same code) and the last check
// of the driver values, trajectory and PWM request before they are sent to
// the module. Widget-free: Qt Core only.

#include "config/records.h"
#include "config/settingslimits.h"

#include <QString>
#include <QVariant>
#include <QVector>

// One thing wrong with a settings file (or with a record about to be sent).
struct SettingsProblem
{
    QString key;   // "DriverSettings/StepMode"; empty when the whole file is meant
    QString value; // the value as the file holds it (empty when there is none)
    QString text;  // what is wrong, e.g. "is out of range (0 to 8)"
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
// The same for a file about to be applied by a program without a window: a
// file that passes the check but holds none of the keys (empty, or a file
// of another kind) would load as every default, so it is a problem too.
QVector<SettingsProblem> CheckSettingsFileToApply(const QString& fileName,
                                                  const SettingsLimits& limits);

// The fields of a record that the module must never be sent as they are,
// named by their settings-file keys (the register codes, which files do not
// hold, by their field names). A list index of -1 "is not set". Empty when
// the record may go out.
QVector<SettingsProblem> CheckDriverSettings(const DriverSettingsRecord& settings,
                                             const SettingsLimits& limits);
QVector<SettingsProblem> CheckTrajectory(const TrajectoryData& trajectory);
QVector<SettingsProblem> CheckPWM(const PWMSettingsRecord& pwm);

// "<key>=<value> <text>" ("DriverSettings/StepMode=15 is out of range (0 to
// 8)"), "<key> <text>" without a value, the text alone without a key.
QString ProblemLine(const SettingsProblem& problem);
// Several problems in one log line, the keys without their group:
// "StepMode is not set, ModbusConfig=9 is out of range (0 to 5)".
QString ProblemsInOneLine(const QVector<SettingsProblem>& problems);

// --- Reading a file key by key (the loader's side of the check) -------------

enum class Verdict
{
    Valid,       // the file's value, in the valid set
    OutOfRange,  // the file's value reads, but lies outside the valid set
    Unreadable,  // the file's value does not read as the key's type
    Defaulted,   // the key is missing; the loader's default applies, as its box shows it
    MissingKept, // the key is missing and its default is "not set": the field keeps its value
};

struct KeyReading
{
    QString key;  // "DriverSettings/StepMode"
    QString text; // the value as the file holds it
    Verdict verdict = Verdict::MissingKept;
    QVariant value;  // Valid or Defaulted: qint32, double, bool or QString
    QString problem; // OutOfRange or Unreadable: "is out of range (0 to 8)", ...
};

struct FileReading
{
    bool readable = false; // false: the file does not exist or cannot be opened
    bool tooLarge = false; // larger than maxFileBytes: nothing else was read
    qint64 size = 0;
    QVector<KeyReading> keys;    // every key the program writes, in its order
    QVector<KeyReading> unknown; // keys the program does not know, with their text

    const KeyReading& Key(const QString& key) const; // one of keys; the key must be known
};

FileReading ReadSettingsFile(const QString& fileName, const SettingsLimits& limits);

// The position limits as a file would leave them (its valid values or the
// defaults); false when either is not known from the file alone.
bool LimitsFromFile(const FileReading& reading, qint32& lower, qint32& upper);

} // namespace SettingsCheck
