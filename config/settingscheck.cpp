/*
 * Checks settings files and in-memory records against the field table of SettingsFields.
 * ReadSettingsFile parses an INI file once and gives one KeyReading per table row: Valid,
 * OutOfRange or Unreadable for a key present, Defaulted or MissingKept for one absent. Keys the
 * table lacks are kept apart as unknown. CheckSettingsFile turns that reading into problems and
 * adds the order of the position limits. CheckSettingsFileToApply also refuses a file from which
 * nothing would load. The Check* functions for records apply the same ranges to values already in
 * memory, and ProblemLine and ProblemsInOneLine format the results.
 */
#include "config/settingscheck.h"

#include "config/qtcompat.h"
#include "config/settingsfields.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStringList>

#include <cmath>

namespace SettingsCheck {

namespace {
using SettingsFields::Field;
using SettingsFields::Kind;

// A list index no entry is chosen by.
constexpr double notSet = -1;

// Values not in files that go out all the same.
constexpr double codeMaximum = 255;        // TBLANK, TDECAY, TOFF: slider positions
// Codes 0..3 index the four entries of each PredriverTables array.
constexpr double predriverCodeMaximum = 3; // DTIME, TDRIVE, IDRIVE

// Rounding of a value written as text and read back stays inside its range.
constexpr double realTolerance = 1e-9;

// Ten significant digits, so 0.02 prints as "0.02" and 255 as "255", with no trailing zeros.
QString Number(double value)
{
    return QString::number(value, 'g', 10);
}

QString RangeText(double minimum, double maximum)
{
    return "is out of range (" + Number(minimum) + " to " + Number(maximum) + ")";
}

// The tolerance lets 3.0000000001 pass a maximum of 3, since it is 1e-10 above it.
bool InRange(double value, double minimum, double maximum)
{
    return value >= minimum - realTolerance && value <= maximum + realTolerance;
}

// A value as the settings library hands it over: a text with commas comes
// as a list of texts.
QString TextOf(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(',');
    return value.toString();
}

// Reads text as the key's type and checks it against the valid set.
void Judge(const Field& rule, const SettingsLimits& limits, const QString& text,
           KeyReading& reading)
{
    // Numbers and booleans are read trimmed, so " 12 " is 12; a text value keeps its spaces and is
    // measured as given.
    const QString trimmed = text.trimmed();
    const double maximum = rule.Maximum(limits);
    bool ok = false;
    switch (rule.kind) {
    case Kind::Integer: {
        // The whole 64-bit number is read first, so a value too big for qint32 fails the range
        // test instead of wrapping; the cast below happens only after the range test.
        const qint64 number = trimmed.toLongLong(&ok, 10);
        if (!ok) {
            reading.verdict = Verdict::Unreadable;
            reading.problem = "is not a whole number";
        } else if (!InRange(double(number), rule.minimum, maximum)) {
            reading.verdict = Verdict::OutOfRange;
            reading.problem = RangeText(rule.minimum, maximum);
        } else {
            reading.verdict = Verdict::Valid;
            reading.value = qint32(number);
        }
        return;
    }
    // Real values are checked against the same range with the same tolerance as integers.
    case Kind::Real: {
        const double number = trimmed.toDouble(&ok);
        // "nan" and "inf" read as numbers but are none.
        if (!ok || !std::isfinite(number)) {
            reading.verdict = Verdict::Unreadable;
            reading.problem = "is not a number";
        } else if (!InRange(number, rule.minimum, maximum)) {
            reading.verdict = Verdict::OutOfRange;
            reading.problem = RangeText(rule.minimum, maximum);
        } else {
            reading.verdict = Verdict::Valid;
            reading.value = number;
        }
        return;
    }
    case Kind::Boolean: {
        if (trimmed.compare("true", Qt::CaseInsensitive) == 0) {
            reading.verdict = Verdict::Valid;
            reading.value = true;
            return;
        }
        if (trimmed.compare("false", Qt::CaseInsensitive) == 0) {
            reading.verdict = Verdict::Valid;
            reading.value = false;
            return;
        }
        // Besides true and false in any case, a whole number is taken: "0" gives false, and "2" or
        // "-1" give true.
        const qint64 number = trimmed.toLongLong(&ok, 10);
        if (ok) {
            reading.verdict = Verdict::Valid;
            reading.value = number != 0;
        } else {
            reading.verdict = Verdict::Unreadable;
            reading.problem = "is not true or false";
        }
        return;
    }
    case Kind::Text:
        // The length is counted in UTF-8 bytes against the table's own maximum, not the one from
        // limits; "é" counts as two bytes.
        if (text.toUtf8().size() > int(rule.maximum)) {
            reading.verdict = Verdict::OutOfRange;
            reading.problem = "is longer than " + Number(rule.maximum) + " bytes";
        } else {
            reading.verdict = Verdict::Valid;
            reading.value = text;
        }
        return;
    }
}

// A missing key's default. A list's "not set" (-1) is no value to load: the
// field keeps the one it has. Any other default outside the valid set
// (times of 0 us, address 0) loads as its box would show it, at the
// nearer end of the range.
void Default(const Field& rule, const SettingsLimits& limits, KeyReading& reading)
{
    // Judge may have left a problem for an out-of-range fallback; a defaulted key reports none.
    reading.problem.clear();
    if (reading.verdict == Verdict::Valid) {
        reading.verdict = Verdict::Defaulted;
        return;
    }
    // Reached only when the fallback itself failed Judge, as with a time of 0 below its minimum.
    const double fallback = QString::fromLatin1(rule.fallback).toDouble();
    if (fallback == notSet) {
        reading.verdict = Verdict::MissingKept;
        reading.value.clear();
        return;
    }
    // Clamped to the nearer end of the range: with a range of 1 to 127, a fallback of 0 loads as
    // 1.
    const double shown = qBound(rule.minimum, fallback, rule.Maximum(limits));
    reading.verdict = Verdict::Defaulted;
    // Integer fields get a qint32 as Judge would give them; the other kinds keep the clamped
    // double.
    if (rule.kind == Kind::Integer)
        reading.value = qint32(shown);
    else
        reading.value = shown;
}

// One integer field of a record against its range; a list's -1 is "not set".
void CheckInteger(QVector<SettingsProblem>& problems, const QString& key, qint64 value,
                  double minimum, double maximum, bool isList = false)
{
    if (InRange(double(value), minimum, maximum))
        return;
    // A list field at -1 is reported with no value shown, as "is not set", and not as a range
    // breach.
    if (isList && value == -1)
        problems.append({key, QString(), "is not set"});
    else
        problems.append({key, QString::number(value), RangeText(minimum, maximum)});
}

// One sent field of a record against its valid set, by its table row.
void CheckField(QVector<SettingsProblem>& problems, const Field& field,
                const DriverSettingsRecord& s, const TrajectoryData& t,
                const SettingsLimits& limits)
{
    // A default TrajectoryData or DriverSettingsRecord stands in for the record not being checked,
    // since get() takes both.
    const QVariant value = field.get(s, t);
    if (field.kind == Kind::Real) {
        const double maximum = field.Maximum(limits);
        const double number = value.toDouble();
        // A non-finite number compares false in both range tests, and the isfinite check names it
        // explicitly.
        if (!std::isfinite(number) || !InRange(number, field.minimum, maximum))
            problems.append({field.Key(), Number(number), RangeText(field.minimum, maximum)});
        return;
    }
    // A list field is checked through CheckInteger so that its -1 is reported as "is not set".
    CheckInteger(problems, field.Key(), value.toLongLong(), field.minimum, field.Maximum(limits),
                 field.isList);
}

bool IsDriverField(const Field& field)
{
    return qstrcmp(field.group, "DriverSettings") == 0;
}
} // namespace

const KeyReading& FileReading::Key(const QString& key) const
{
    // Linear search over the readings, one per table row.
    for (const KeyReading& reading : keys) {
        if (reading.key == key)
            return reading;
    }
    // The assert only fires in debug builds; in release an unknown key gets a static reading with
    // no verdict set.
    Q_ASSERT_X(false, "SettingsCheck", qPrintable(key));
    static const KeyReading none;
    return none;
}

FileReading ReadSettingsFile(const QString& fileName, const SettingsLimits& limits)
{
    FileReading result;
    const QFileInfo info(fileName);
    QFile probe(fileName);
    // isFile() rules out folders, and the probe open tests read permission before QSettings, which
    // would read an unreadable file as empty.
    result.readable = info.isFile() && probe.open(QIODevice::ReadOnly);
    probe.close();
    // The size is taken only for a readable file, so tooLarge can be set only on a readable one.
    result.size = result.readable ? info.size() : 0;
    // A file over the limit is not parsed at all: its keys and unknown lists stay empty.
    if (result.size > maxFileBytes) {
        result.tooLarge = true;
        return result;
    }

    // A file that cannot be read gives nothing: every key is missing.
    QMap<QString, QString> values;
    if (result.readable) {
        QSettings file(fileName, QSettings::IniFormat);
        QtCompat::UseUtf8(file);
        // allKeys() names keys inside a group as "Group/Key", the same form as Field::Key().
        for (const QString& key : file.allKeys())
            values.insert(key, TextOf(file.value(key)));
    }
    for (const Field& rule : SettingsFields::All()) {
        KeyReading reading;
        reading.key = rule.Key();
        if (values.contains(reading.key)) {
            // take() removes the key, so what is left in values afterwards is exactly the keys the
            // table lacks.
            reading.text = values.take(reading.key);
            Judge(rule, limits, reading.text, reading);
        } else if (rule.fallback) {
            Judge(rule, limits, QString::fromLatin1(rule.fallback), reading);
            Default(rule, limits, reading);
        }
        result.keys.append(reading);
    }
    // The unknown keys come out in QMap order, sorted by key.
    for (auto unknown = values.cbegin(); unknown != values.cend(); ++unknown) {
        KeyReading reading;
        reading.key = unknown.key();
        reading.text = unknown.value();
        reading.verdict = Verdict::Unreadable;
        reading.problem = "is not a key of settings files";
        result.unknown.append(reading);
    }
    return result;
}

bool LimitsFromFile(const FileReading& reading, qint32& lower, qint32& upper)
{
    const KeyReading& low = reading.Key("TrajectorySettings/PosLimitLower");
    const KeyReading& high = reading.Key("TrajectorySettings/PosLimitUpper");
    auto known = [](const KeyReading& r) {
        // A MissingKept, OutOfRange or Unreadable limit gives no pair, so the order check below is
        // skipped.
        return r.verdict == Verdict::Valid || r.verdict == Verdict::Defaulted;
    };
    if (!known(low) || !known(high))
        return false;
    lower = low.value.toInt();
    upper = high.value.toInt();
    return true;
}

QVector<SettingsProblem> CheckSettingsFile(const QString& fileName, const SettingsLimits& limits)
{
    const FileReading reading = ReadSettingsFile(fileName, limits);
    // The readable test comes first because a file that cannot be read has size 0 and is never too
    // large.
    if (!reading.readable)
        return {{QString(), QString(), fileName + " cannot be read"}};
    if (reading.tooLarge)
        return {{QString(), QString(),
                 fileName + " is larger than 1 MiB (" + QString::number(reading.size) + " bytes)"}};
    QVector<SettingsProblem> problems;
    for (const KeyReading& key : reading.keys) {
        if (key.verdict == Verdict::OutOfRange || key.verdict == Verdict::Unreadable)
            problems.append({key.key, key.text, key.problem});
    }
    qint32 lower = 0;
    qint32 upper = 0;
    // Only a pair of limits that both loaded is compared: for example, a lower limit of 500 and an
    // upper limit of 100 is reported on the lower key.
    if (LimitsFromFile(reading, lower, upper) && lower > upper)
        problems.append({"TrajectorySettings/PosLimitLower", QString::number(lower),
                         "is above TrajectorySettings/PosLimitUpper=" + QString::number(upper)});
    for (const KeyReading& key : reading.unknown)
        problems.append({key.key, key.text, key.problem});
    return problems;
}

QVector<SettingsProblem> CheckSettingsFileToApply(const QString& fileName,
                                                  const SettingsLimits& limits)
{
    QVector<SettingsProblem> problems = CheckSettingsFile(fileName, limits);
    if (!problems.isEmpty())
        return problems;
    // The file is read a second time to see whether anything in it would be loaded.
    const FileReading reading = ReadSettingsFile(fileName, limits);
    for (const KeyReading& key : reading.keys) {
        // A single key in any other state counts as a setting, so the file passes; a file in which
        // every key took its default or kept the old value holds nothing to apply.
        if (key.verdict != Verdict::Defaulted && key.verdict != Verdict::MissingKept)
            return problems;
    }
    return {{QString(), QString(), fileName + " holds no settings"}};
}

QVector<SettingsProblem> CheckDriverSettings(const DriverSettingsRecord& s,
                                             const SettingsLimits& limits)
{
    QVector<SettingsProblem> problems;
    const TrajectoryData none;
    for (const Field& field : SettingsFields::All()) {
        // Only sent driver fields are checked, in table order, so the problems follow the order
        // the values go out in.
        if (!IsDriverField(field) || !field.isSent)
            continue;
        // The codes of the times and of the predriver speed travel in place
        // of them, in the register image before the address.
        if (qstrcmp(field.name, "I2CAddress") == 0) {
            // The six codes are checked just before I2CAddress, matching their place in the
            // register image; their ranges are fixed here because no file holds them.
            CheckInteger(problems, "TBLANK", s.TBLANK, 0, codeMaximum);
            CheckInteger(problems, "TDECAY", s.TDECAY, 0, codeMaximum);
            CheckInteger(problems, "TOFF", s.TOFF, 0, codeMaximum);
            CheckInteger(problems, "DTIME", s.DTIME, 0, predriverCodeMaximum);
            CheckInteger(problems, "TDRIVE", s.TDRIVE, 0, predriverCodeMaximum);
            CheckInteger(problems, "IDRIVE", s.IDRIVE, 0, predriverCodeMaximum);
        }
        CheckField(problems, field, s, none, limits);
    }
    return problems;
}

QVector<SettingsProblem> CheckTrajectory(const TrajectoryData& t)
{
    QVector<SettingsProblem> problems;
    constexpr double positions = ValueLimits::positionRange;
    // TargetPosition is checked here against ±positionRange; the sent table fields follow.
    CheckInteger(problems, "TargetPosition", t.TargetPosition, -positions, positions);
    const DriverSettingsRecord none;
    for (const Field& field : SettingsFields::All()) {
        if (!IsDriverField(field) && field.isSent)
            CheckField(problems, field, none, t, SettingsLimits());
    }
    return problems;
}

QVector<SettingsProblem> CheckPWM(const PWMSettingsRecord& pwm)
{
    using namespace ValueLimits;
    QVector<SettingsProblem> problems;
    CheckInteger(problems, "DutyA", pwm.DutyA, -pwmDutyRange, pwmDutyRange);
    CheckInteger(problems, "DutyB", pwm.DutyB, -pwmDutyRange, pwmDutyRange);
    CheckInteger(problems, "Frequency", pwm.Frequency, pwmFrequencyMinimum, pwmFrequencyMaximum);
    return problems;
}

QString ProblemLine(const SettingsProblem& problem)
{
    // Three forms: the text alone, "Key text" for a problem with no value, and "Key=value text".
    if (problem.key.isEmpty())
        return problem.text;
    if (problem.value.isEmpty())
        return problem.key + " " + problem.text;
    return problem.key + "=" + problem.value + " " + problem.text;
}

QString ProblemsInOneLine(const QVector<SettingsProblem>& problems)
{
    QStringList parts;
    // The loop takes a copy of each problem, so trimming the key leaves the caller's vector
    // unchanged.
    for (SettingsProblem problem : problems) {
        // Only the part after the last '/' is kept: "TrajectorySettings/PosLimitLower" becomes
        // "PosLimitLower".
        problem.key = problem.key.section('/', -1);
        parts.append(ProblemLine(problem));
    }
    return parts.join(", ");
}

} // namespace SettingsCheck
