/*
 * Stamps each line with the local time, appends it to a file when one is open, and always emits
 * it; a file that fails to open only loses the file copy.
 */
#include "device/logger.h"

#include <QDateTime>
#include <QFileInfo>

const char* const Logger::timestampPattern = "yyyy.MM.dd. hh:mm:ss ";

Logger::Logger(QObject* parent, const QString& fileName, Size size)
    : QObject(parent), file(fileName)
{
    if (fileName.isEmpty())
        return;
    QFileInfo info(fileName);
    // The size is checked only here, so a Bounded file can grow past maxFileSize while this logger
    // runs.
    if (size == Size::Bounded && info.exists() && info.size() > maxFileSize)
        QFile::remove(fileName);
    // A log file that cannot be opened only loses the file lines.
    file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

Logger::~Logger()
{
    file.close();
}

void Logger::write(QString value)
{
    const QString line = QDateTime::currentDateTime().toString(timestampPattern) + value;
    if (file.isOpen()) {
        file.write(line.toUtf8());
        file.write("\n");
        file.flush();
    }
    emit lineWritten(line);
}
