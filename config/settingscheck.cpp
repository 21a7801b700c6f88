#include "config/settingscheck.h"

#include "config/setuprules.h"
#include "device/qtcompat.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QStringList>

#include <cmath>

namespace SettingsCheck {

namespace {
enum class Kind
{
    Integer,
    Real,
    Boolean,
    Text
};
// Where a key's upper bound comes from: the table, or the front end's
// current limits.
enum class Bound
{
    Fixed,
    FullScaleCurrent,
    IdleCurrent,
    ReducedCurrent
};

// One settings-file key: its type, its valid set and the loader's default
// for a file without it (nullptr: the field keeps its value).
struct KeyRule
{
    const char* key;
    Kind kind;
    double minimum;
    double maximum; // for Text: the most UTF-8 bytes
    const char* fallback;
    Bound bound = Bound::Fixed;
};

// The module stores the name's UTF-8 bytes, 32 at most.
constexpr int nameMaxBytes = 32;
// The form's ranges of the position panel's boxes.
constexpr double positionRange = 100000000;

// Every key the program writes, in its order. The ranges are those of the
// setup panel's lists, boxes and sliders and of the position panel's boxes.
const KeyRule keyRules[] = {
    {"DriverSettings/StepMode", Kind::Integer, 0, 8, "-1"},
    {"DriverSettings/FullScaleCurrent", Kind::Real, 0, 0, "0", Bound::FullScaleCurrent},
    {"DriverSettings/IdleCurrent", Kind::Real, 0, 0, "0", Bound::IdleCurrent},
    {"DriverSettings/TemperatureLimit", Kind::Integer, 0, 120, "0"},
    {"DriverSettings/ReducedCurrent", Kind::Real, 0, 0, "0", Bound::ReducedCurrent},
    {"DriverSettings/PredriverSpeed", Kind::Integer, 0, 3, "-1"},
    {"DriverSettings/DecayMode", Kind::Integer, 0, 5, "-1"},
    {"DriverSettings/BlankingTime", Kind::Real, SetupRules::blankingMinimumUs,
     SetupRules::blankingMaximumUs, "0"},
    {"DriverSettings/AdaptiveBlanking", Kind::Integer, 0, 1, "0"},
    {"DriverSettings/MixedDecayTime", Kind::Real, SetupRules::halfStepMinimumUs,
     SetupRules::halfStepMaximumUs, "0"},
    {"DriverSettings/FixedOffTime", Kind::Real, SetupRules::halfStepMinimumUs,
     SetupRules::halfStepMaximumUs, "0"},
    {"DriverSettings/DriverName", Kind::Text, 0, nameMaxBytes, ""},
    {"DriverSettings/PWMMode", Kind::Boolean, 0, 1, "false"},
    {"DriverSettings/I2CAddress", Kind::Integer, 1, 127, "0"},
    {"DriverSettings/ModbusConfig", Kind::Integer, 0, 5, nullptr},
    {"DriverSettings/BINxButtonsMode", Kind::Boolean, 0, 1, "false"},
    {"DriverSettings/AutoRunMode", Kind::Boolean, 0, 1, "false"},
    {"TrajectorySettings/MaxSpeed", Kind::Integer, 0, 6000000, "10000"},
    {"TrajectorySettings/MaxAccel", Kind::Integer, 0, 5000000, "2000"},
    {"TrajectorySettings/MaxDecel", Kind::Integer, 0, 5000000, "2000"},
    {"TrajectorySettings/EnableEndSwitch", Kind::Boolean, 0, 1, "true"},
    {"TrajectorySettings/NCTypeSwitch", Kind::Boolean, 0, 1, "true"},
    {"TrajectorySettings/PosLimitLower", Kind::Integer, -positionRange, positionRange, "0"},
    {"TrajectorySettings/PosLimitUpper", Kind::Integer, -positionRange, positionRange, "100000"},
    {"TrajectorySettings/SmallStep", Kind::Integer, 0, 500000, "1000"},
    {"TrajectorySettings/LargeStep", Kind::Integer, 0, 1000000, "5000"},
    {"TrajectorySettings/BIN1Steps", Kind::Integer, -positionRange, positionRange, "-1000"},
    {"TrajectorySettings/BIN2Steps", Kind::Integer, -positionRange, positionRange, "1000"},
    {"TrajectorySettings/AutoRunInvertDirection", Kind::Boolean, 0, 1, "false"},
    // Signed by the direction; its box holds the magnitude.
    {"TrajectorySettings/RequestedSpeed", Kind::Integer, -positionRange, positionRange, "10000"},
};

// A list index no entry is chosen by.
constexpr double notSet = -1;

// Values not in files that go out all the same.
constexpr double codeMaximum = 255;        // TBLANK, TDECAY, TOFF: slider positions
constexpr double predriverCodeMaximum = 3; // DTIME, TDRIVE, IDRIVE
constexpr double dutyRange = 100;          // percent either way
constexpr double pwmFrequencyMinimum = 10;
constexpr double pwmFrequencyMaximum = 100000;

// Rounding of a value written as text and read back stays inside its range.
constexpr double realTolerance = 1e-9;

const KeyRule& RuleOf(const char* key)
{
    for (const KeyRule& rule : keyRules) {
        if (qstrcmp(rule.key, key) == 0)
            return rule;
    }
    Q_ASSERT_X(false, "SettingsCheck", key);
    return keyRules[0];
}

double MaximumOf(const KeyRule& rule, const SettingsLimits& limits)
{
    switch (rule.bound) {
    case Bound::FullScaleCurrent:
        return limits.FullScaleCurrentMax;
    case Bound::IdleCurrent:
        return limits.IdleCurrentMax;
    case Bound::ReducedCurrent:
        return limits.ReducedCurrentMax;
    case Bound::Fixed:
        break;
    }
    return rule.maximum;
}

QString Number(double value)
{
    return QString::number(value, 'g', 10);
}

QString RangeText(double minimum, double maximum)
{
    return "is out of range (" + Number(minimum) + " to " + Number(maximum) + ")";
}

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
void Judge(const KeyRule& rule, const SettingsLimits& limits, const QString& text,
           KeyReading& reading)
{
    const QString trimmed = text.trimmed();
    const double maximum = MaximumOf(rule, limits);
    bool ok = false;
    switch (rule.kind) {
    case Kind::Integer: {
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
void Default(const KeyRule& rule, const SettingsLimits& limits, KeyReading& reading)
{
    reading.problem.clear();
    if (reading.verdict == Verdict::Valid) {
        reading.verdict = Verdict::Defaulted;
        return;
    }
    const double fallback = QString::fromLatin1(rule.fallback).toDouble();
    if (fallback == notSet) {
        reading.verdict = Verdict::MissingKept;
        reading.value.clear();
        return;
    }
    const double shown = qBound(rule.minimum, fallback, MaximumOf(rule, limits));
    reading.verdict = Verdict::Defaulted;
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
    if (isList && value == -1)
        problems.append({key, QString(), "is not set"});
    else
        problems.append({key, QString::number(value), RangeText(minimum, maximum)});
}

void CheckKey(QVector<SettingsProblem>& problems, const char* key, qint64 value,
              bool isList = false)
{
    const KeyRule& rule = RuleOf(key);
    CheckInteger(problems, key, value, rule.minimum, rule.maximum, isList);
}

void CheckCurrent(QVector<SettingsProblem>& problems, const char* key, double value,
                  const SettingsLimits& limits)
{
    const KeyRule& rule = RuleOf(key);
    const double maximum = MaximumOf(rule, limits);
    if (!std::isfinite(value) || !InRange(value, rule.minimum, maximum))
        problems.append({key, Number(value), RangeText(rule.minimum, maximum)});
}
} // namespace

const KeyReading& FileReading::Key(const QString& key) const
{
    for (const KeyReading& reading : keys) {
        if (reading.key == key)
            return reading;
    }
    Q_ASSERT_X(false, "SettingsCheck", qPrintable(key));
    static const KeyReading none;
    return none;
}

FileReading ReadSettingsFile(const QString& fileName, const SettingsLimits& limits)
{
    FileReading result;
    const QFileInfo info(fileName);
    QFile probe(fileName);
    result.readable = info.isFile() && probe.open(QIODevice::ReadOnly);
    probe.close();
    result.size = result.readable ? info.size() : 0;
    if (result.size > maxFileBytes) {
        result.tooLarge = true;
        return result;
    }

    // A file that cannot be read gives nothing: every key is missing.
    QMap<QString, QString> values;
    if (result.readable) {
        QSettings file(fileName, QSettings::IniFormat);
        QtCompat::UseUtf8(file);
        for (const QString& key : file.allKeys())
            values.insert(key, TextOf(file.value(key)));
    }
    for (const KeyRule& rule : keyRules) {
        KeyReading reading;
        reading.key = rule.key;
        if (values.contains(reading.key)) {
            reading.text = values.take(reading.key);
            Judge(rule, limits, reading.text, reading);
        } else if (rule.fallback) {
            Judge(rule, limits, QString::fromLatin1(rule.fallback), reading);
            Default(rule, limits, reading);
        }
        result.keys.append(reading);
    }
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
    if (LimitsFromFile(reading, lower, upper) && lower > upper)
        problems.append({"TrajectorySettings/PosLimitLower", QString::number(lower),
                         "is above TrajectorySettings/PosLimitUpper=" + QString::number(upper)});
    for (const KeyReading& key : reading.unknown)
        problems.append({key.key, key.text, key.problem});
    return problems;
}

QVector<SettingsProblem> CheckDriverSettings(const DriverSettingsRecord& s,
                                             const SettingsLimits& limits)
{
    QVector<SettingsProblem> problems;
    CheckKey(problems, "DriverSettings/StepMode", s.StepMode, true);
    CheckCurrent(problems, "DriverSettings/FullScaleCurrent", s.FullScaleCurrent, limits);
    CheckCurrent(problems, "DriverSettings/IdleCurrent", s.IdleCurrent, limits);
    CheckKey(problems, "DriverSettings/TemperatureLimit", s.TemperatureLimit);
    CheckCurrent(problems, "DriverSettings/ReducedCurrent", s.ReducedCurrent, limits);
    CheckKey(problems, "DriverSettings/PredriverSpeed", s.PredriverSpeed, true);
    CheckKey(problems, "DriverSettings/DecayMode", s.DecayMode, true);
    CheckKey(problems, "DriverSettings/AdaptiveBlanking", s.AdaptiveBlanking, true);
    // The times do not travel; their codes do.
    CheckInteger(problems, "TBLANK", s.TBLANK, 0, codeMaximum);
    CheckInteger(problems, "TDECAY", s.TDECAY, 0, codeMaximum);
    CheckInteger(problems, "TOFF", s.TOFF, 0, codeMaximum);
    // The predriver speed travels as its three codes.
    CheckInteger(problems, "DTIME", s.DTIME, 0, predriverCodeMaximum);
    CheckInteger(problems, "TDRIVE", s.TDRIVE, 0, predriverCodeMaximum);
    CheckInteger(problems, "IDRIVE", s.IDRIVE, 0, predriverCodeMaximum);
    CheckKey(problems, "DriverSettings/I2CAddress", s.I2CAddress);
    CheckKey(problems, "DriverSettings/ModbusConfig", s.ModbusConfig, true);
    return problems;
}

QVector<SettingsProblem> CheckTrajectory(const TrajectoryData& t)
{
    QVector<SettingsProblem> problems;
    CheckInteger(problems, "TargetPosition", t.TargetPosition, -positionRange, positionRange);
    CheckKey(problems, "TrajectorySettings/MaxSpeed", t.MaxSpeed);
    CheckKey(problems, "TrajectorySettings/MaxAccel", t.MaxAccel);
    CheckKey(problems, "TrajectorySettings/MaxDecel", t.MaxDecel);
    CheckKey(problems, "TrajectorySettings/BIN1Steps", t.BIN1Steps);
    CheckKey(problems, "TrajectorySettings/BIN2Steps", t.BIN2Steps);
    CheckKey(problems, "TrajectorySettings/RequestedSpeed", t.RequestedSpeed);
    return problems;
}

QVector<SettingsProblem> CheckPWM(const PWMSettingsRecord& pwm)
{
    QVector<SettingsProblem> problems;
    CheckInteger(problems, "DutyA", pwm.DutyA, -dutyRange, dutyRange);
    CheckInteger(problems, "DutyB", pwm.DutyB, -dutyRange, dutyRange);
    CheckInteger(problems, "Frequency", pwm.Frequency, pwmFrequencyMinimum, pwmFrequencyMaximum);
    return problems;
}

QString ProblemLine(const SettingsProblem& problem)
{
    if (problem.key.isEmpty())
        return problem.text;
    if (problem.value.isEmpty())
        return problem.key + " " + problem.text;
    return problem.key + "=" + problem.value + " " + problem.text;
}

QString ProblemsInOneLine(const QVector<SettingsProblem>& problems)
{
    QStringList parts;
    for (SettingsProblem problem : problems) {
        problem.key = problem.key.section('/', -1);
        parts.append(ProblemLine(problem));
    }
    return parts.join(", ");
}

} // namespace SettingsCheck
