#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QPlainTextEdit;

// The one log writer: every line is stamped with the local time and goes to
// the log file (UTF-8, flushed per line) and to the log pane.
class Logger : public QObject
{
    Q_OBJECT
public:
    // A file larger than this is deleted when the log is opened.
    static constexpr qint64 maxFileSize = 2000000;
    static const char* const timestampPattern;

    // pane may be null: the lines then go to the file only.
    Logger(QObject* parent, const QString& fileName, QPlainTextEdit* pane);
    ~Logger() override;

public slots:
    void write(QString value);

private:
    QFile file;
    QPointer<QPlainTextEdit> pane;
};
