#pragma once

#include <QFile>
#include <QObject>
#include <QString>

// The one log writer: every line is stamped with the local time and goes to
// the log file (UTF-8, flushed per line) and out through lineWritten, which
// the window connects to its log pane and the command line to stderr.
class Logger : public QObject
{
    Q_OBJECT
public:
    // The window's log.txt is deleted when it is larger than this on opening;
    // a file the user named (the command line's --log) is only appended to.
    static constexpr qint64 maxFileSize = 2000000;
    static const char* const timestampPattern;

    enum class Size
    {
        Bounded, // deleted on opening when over maxFileSize
        Kept     // always appended to
    };

    // An empty fileName writes no file: the lines only go out as signals.
    Logger(QObject* parent, const QString& fileName, Size size = Size::Bounded);
    ~Logger() override;

public slots:
    void write(QString value);

signals:
    // The stamped line, as written to the file.
    void lineWritten(const QString& line);

private:
    QFile file;
};
