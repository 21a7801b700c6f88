#pragma once

#include "config/freshfile.h"
#include "device/realtimecsv.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// Writes the real-time stream to a CSV file (columns in realtimecsv.h): the
// header, then one row per appended report. The window's "Record..." button
// and the command line's --record both drive one of these.
//
// Rows are flushed to the file at least once a second (on the next append
// past a second, and by a one-second timer while the event loop runs), so
// a crash loses at most the last second. While paused (module disconnected)
// appended reports are not written, but the time column keeps counting from
// the start. The time column rises by at least a millisecond from row to
// row: a report taken in together with the one before it is put 1 ms after.
// A failed write or flush closes the file and emits writeFailed; the
// recorder is then stopped.
//
// Written in place (the window), the file is the recording from its first
// row on. Written fresh (the command line, the Python module), the rows go
// into a temporary file beside it, which takes the file's place at Stop()
// (config/freshfile.h): a recording that fails or is discarded leaves an
// older file as it was and no temporary file behind.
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

    enum class Writing
    {
        InPlace, // fileName is created or truncated and written directly
        Fresh    // a fresh file that takes fileName's place at Stop()
    };

    // Creates (or truncates) fileName, or the fresh file that will replace
    // it, writes the header and starts the time at 0. False when the file
    // cannot be opened; ErrorString() says why. A recording in progress is
    // stopped first.
    bool Start(const QString& fileName, Writing writing = Writing::InPlace);

    // Writes one row for rt unless stopped or paused. False when the write
    // failed (the recorder has then stopped and emitted writeFailed).
    bool Append(const RTDataRecord& rt);

    // Disconnect and reconnect: rows stop and resume, time keeps counting.
    void Pause();
    void Resume();

    // Flushes and closes the file (a fresh one then takes its place);
    // returns the number of rows written. Harmless when not recording
    // (returns the last count). A last write that fails emits writeFailed.
    qint64 Stop();
    // Ends a fresh recording without putting its file in place (an older
    // file stays as it was); an in-place recording is stopped as by Stop().
    void Discard();

    bool IsRecording() const { return file.isOpen(); }
    bool IsPaused() const { return paused; }
    qint64 RowCount() const { return rows; }
    // The file asked for (not the temporary file of a fresh recording).
    QString FileName() const { return fileName; }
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
    QString fileName;
    std::unique_ptr<FreshFile> fresh; // set while a fresh recording runs
    QTimer flushTimer;
    qint64 startMs = 0;
    qint64 lastRowMs = -1; // the time column of the last row, from startMs
    qint64 lastFlushMs = 0;
    qint64 rows = 0;
    bool paused = false;
    bool unflushed = false;
    QString errorText;
};
