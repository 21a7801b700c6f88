#include "device/realtimerecorder.h"

#include <QElapsedTimer>

#include <memory>

namespace {
constexpr double msPerSecond = 1000.0;
} // namespace

RealTimeRecorder::RealTimeRecorder(QObject* parent) : QObject(parent)
{
    auto monotonic = std::make_shared<QElapsedTimer>();
    monotonic->start();
    clockMs = [monotonic] { return monotonic->elapsed(); };
    flushTimer.setInterval(flushPeriodMs);
    // The timer covers a stream that stops: the last rows still reach the
    // file within a second.
    connect(&flushTimer, &QTimer::timeout, this, [this] {
        if (unflushed && !Flush())
            Fail();
    });
}

// A fresh recording not stopped (an exception, an interrupt) is not put in place.
RealTimeRecorder::~RealTimeRecorder()
{
    Discard();
}

void RealTimeRecorder::SetClock(ClockMs clock)
{
    clockMs = std::move(clock);
}

bool RealTimeRecorder::Start(const QString& name, Writing writing)
{
    Stop();
    rows = 0;
    paused = false;
    errorText.clear();
    fileName = name;
    fresh.reset();
    if (writing == Writing::Fresh) {
        fresh = std::make_unique<FreshFile>(name);
        errorText = fresh->Create();
        if (!errorText.isEmpty()) {
            fresh.reset();
            return false;
        }
        file.setFileName(fresh->TemporaryPath());
    } else {
        file.setFileName(name);
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        errorText = file.errorString();
        fresh.reset();
        return false;
    }
    startMs = clockMs();
    lastRowMs = -1;
    lastFlushMs = startMs;
    flushTimer.start();
    return WriteLine(RealTimeCsvHeader());
}

bool RealTimeRecorder::Append(const RTDataRecord& rt)
{
    if (!file.isOpen() || paused)
        return true;
    const qint64 nowMs = clockMs();
    // Reports taken in by one receive tick arrive together though the module
    // sent them apart: each row still gets a time of its own.
    lastRowMs = qMax(nowMs - startMs, lastRowMs + 1);
    if (!WriteLine(RealTimeCsvRow(lastRowMs / msPerSecond, rt)))
        return false;
    ++rows;
    if (nowMs - lastFlushMs >= flushPeriodMs) {
        lastFlushMs = nowMs;
        if (!Flush()) {
            Fail();
            return false;
        }
    }
    return true;
}

void RealTimeRecorder::Pause()
{
    if (!file.isOpen() || paused)
        return;
    paused = true;
    if (unflushed && !Flush())
        Fail();
}

void RealTimeRecorder::Resume()
{
    paused = false;
}

qint64 RealTimeRecorder::Stop()
{
    flushTimer.stop();
    if (file.isOpen()) {
        if (unflushed && !Flush()) {
            Fail();
            return rows;
        }
        file.close();
        if (fresh) {
            const QString problem = fresh->Commit();
            fresh.reset();
            if (!problem.isEmpty()) {
                errorText = problem;
                emit writeFailed(QStringLiteral("%1: %2").arg(fileName, errorText));
            }
        }
    }
    paused = false;
    return rows;
}

void RealTimeRecorder::Discard()
{
    if (!fresh) {
        Stop();
        return;
    }
    flushTimer.stop();
    file.close();
    unflushed = false;
    paused = false;
    fresh.reset(); // removes the temporary file
}

bool RealTimeRecorder::WriteLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size()) {
        Fail();
        return false;
    }
    unflushed = true;
    return true;
}

bool RealTimeRecorder::Flush()
{
    unflushed = false;
    // A short write (a full disk) fails without a reason; the rest tried
    // once more gives the system's.
    return file.flush() || file.flush();
}

void RealTimeRecorder::Fail()
{
    errorText = file.errorString();
    flushTimer.stop();
    // What is still buffered cannot be written either; drop it with the file.
    file.close();
    // A fresh recording leaves an older file as it was.
    fresh.reset();
    unflushed = false;
    paused = false;
    emit writeFailed(QStringLiteral("%1: %2").arg(fileName, errorText));
}
