// Settings files: every key through the field table, in the table's order.

#include "config/settingsfile.h"

#include "config/controltext.h"
#include "config/qtcompat.h"
#include "config/settingscheck.h"
#include "config/settingsfields.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

namespace {
using SettingsCheck::KeyReading;
using SettingsCheck::Verdict;
using SettingsFields::Field;

QString ShortKey(const QString& key)
{
    return key.section('/', -1);
}
// The settings library takes a short write (a full disk) for a whole one,
// and its cache answers for the file afterwards: the text is read back. A
// whole file ends its last line and has a line for every key.
bool WrittenWhole(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (!text.endsWith('\n'))
        return false;
    QString group;
    QSet<QString> keys;
    for (const QByteArray& bytes : text.split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            group = line.mid(1, line.size() - 2);
        else if (line.contains('='))
            keys.insert(group + "/" + line.section('=', 0, 0).trimmed());
    }
    for (const Field& field : SettingsFields::All()) {
        if (!keys.contains(field.Key()))
            return false;
    }
    return true;
}
} // namespace

bool SaveSettings(const QString& fileName, const DriverSettingsRecord& settings,
                  const TrajectoryData& trajectory)
{
    QSettings file(fileName, QSettings::IniFormat);
    QtCompat::UseUtf8(file);
    for (const Field& field : SettingsFields::All())
        file.setValue(field.Key(), field.get(settings, trajectory));
    file.sync();
    if (file.status() != QSettings::NoError)
        return false;
    return WrittenWhole(fileName);
}

bool LoadSettings(const QString& fileName, DriverSettingsRecord& settings,
                  TrajectoryData& trajectory, const SettingsLimits& limits,
                  const SettingsLog& logLine)
{
    // The file's name and its values (a name among them) with their control
    // characters escaped.
    const auto log = [&logLine](const QString& line) { logLine(EscapeControls(line)); };
    const QString prefix = "Settings file " + QFileInfo(fileName).fileName() + ": ";
    const SettingsCheck::FileReading reading = SettingsCheck::ReadSettingsFile(fileName, limits);
    if (reading.tooLarge) {
        log("Settings file " + QFileInfo(fileName).fileName() +
            " is larger than 1 MiB; nothing loaded.");
        return false;
    }

    const qint32 lowerBefore = trajectory.PosLimitLower;
    const qint32 upperBefore = trajectory.PosLimitUpper;
    for (const Field& field : SettingsFields::All()) {
        const KeyReading& r = reading.Key(field.Key());
        switch (r.verdict) {
        case Verdict::Valid:
        case Verdict::Defaulted:
            field.set(settings, trajectory, r.value);
            break;
        case Verdict::MissingKept:
            break;
        case Verdict::OutOfRange:
        case Verdict::Unreadable:
            // One form for every refused value, whatever made it so; the
            // kept value as its panel shows it.
            log(prefix + field.name + "=" + r.text + " is out of range; " +
                field.Show(field.get(settings, trajectory)) + " kept.");
            break;
        }
    }

    // Limits the wrong way round would leave no room for the target: the
    // pair is taken together or not at all.
    TrajectoryData& t = trajectory;
    if (t.PosLimitLower > t.PosLimitUpper) {
        log(prefix + "PosLimitLower=" + QString::number(t.PosLimitLower) +
            " is above PosLimitUpper=" + QString::number(t.PosLimitUpper) + "; " +
            QString::number(lowerBefore) + " and " + QString::number(upperBefore) + " kept.");
        t.PosLimitLower = lowerBefore;
        t.PosLimitUpper = upperBefore;
    }

    for (const KeyReading& unknown : reading.unknown)
        log(prefix + ShortKey(unknown.key) + "=" + unknown.text + " " + unknown.problem +
            "; ignored.");
    return true;
}
