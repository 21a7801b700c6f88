#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// Log lines as a test compares them: each line without the time stamp the
// Logger puts in front ("yyyy.MM.dd. hh:mm:ss ").
namespace TestLog {

constexpr int timestampLength = 21;

inline QStringList WithoutTimestamps(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        lines.append(line.mid(timestampLength));
    return lines;
}

// Every line of a log file so far; none when the file cannot be read.
inline QStringList LinesOfFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return WithoutTimestamps(QString::fromUtf8(file.readAll()));
}

} // namespace TestLog
