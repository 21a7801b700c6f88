#pragma once

#include "device/realtimecsv.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Writes the real-time stream to a CSV file (columns in realtimecsv.h): the
// header, then one row per appended report. The window's "Record..." button
// and the command line's --record both drive one of these.
//
// Rows are flushed to the file at least once a second (on the next append
// past a second, and by a one-second timer while the event loop runs), so
// a crash loses at most the last second. While paused (module disconnected)
// appended reports are not written, but the time column keeps counting from
// the start. The time column rises by at least a millisecond from row to
// row: a report taken in together with the one before it is put 1 ms after. A failed write or flush closes the file and emits writeFailed;
// the recorder is then stopped.
class RealTimeRecorder : public QObject
{
    Q_OBJECT
public:
    // A monotonic clock in milliseconds (any origin).
    using ClockMs = std::function<qint64()>;

    static constexpr int flushPeriodMs = 1000;

    explicit RealTimeRecorder(QObject* parent = nullptr);
    ~RealTimeRecorder() override;

    // Replaces the clock the time column is read from (default: a
    // QElapsedTimer). Tests and benchmarks give simulated time.
    void SetClock(ClockMs clock);

    // Creates (or truncates) fileName, writes the header and starts the
    // time at 0. False when the file cannot be opened; ErrorString() says why.
    // A recording in progress is stopped first.
    bool Start(const QString& fileName);

    // Writes one row for rt unless stopped or paused. False when the write
    // failed (the recorder has then stopped and emitted writeFailed).
    bool Append(const RTDataRecord& rt);

    // Disconnect and reconnect: rows stop and resume, time keeps counting.
    void Pause();
    void Resume();

    // Flushes and closes the file; returns the number of rows written.
    // Harmless when not recording (returns the last count).
    qint64 Stop();

    bool IsRecording() const { return file.isOpen(); }
    bool IsPaused() const { return paused; }
    qint64 RowCount() const { return rows; }
    QString FileName() const { return file.fileName(); }
    // Why the last Start or write failed; empty when none has since Start.
    QString ErrorString() const { return errorText; }

signals:
    // A write or flush failed; the file is closed. message names the file
    // and the system's reason.
    void writeFailed(const QString& message);

private:
    bool WriteLine(const QString& line);
    bool Flush();
    void Fail();

    ClockMs clockMs;
    QFile file;
    QTimer flushTimer;
    qint64 startMs = 0;
    qint64 lastRowMs = -1; // the time column of the last row, from startMs
    qint64 lastFlushMs = 0;
    qint64 rows = 0;
    bool paused = false;
    bool unflushed = false;
    QString errorText;
};
