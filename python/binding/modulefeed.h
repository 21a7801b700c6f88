#pragma once

#include "device/zorvekdrv.h"

#include <QJsonObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// What one open module has sent, as its thread took it in: the real-time
// reports of the last half minute, each numbered and stamped with the
// host's monotonic clock, and the module's status as of the newest. The
// module's thread fills it; the script's threads read it at any time,
// without waiting for a call on the module that runs meanwhile.
class ModuleFeed
{
public:
    // Thirty seconds at 100 reports a second: a consumer that falls behind
    // for that long loses the oldest reports.
    static constexpr std::size_t capacity = 3000;

    struct Report
    {
        quint64 number = 0;
        double monotonicSeconds = 0; // the host's clock when it was taken in
        RTDataRecord rt;
    };

    // The host's monotonic clock in seconds: Python's time.monotonic().
    static double Now();

    // --- The module's thread ---
    void Add(const RTDataRecord& rt, const QJsonObject& status);
    void SetStatus(const QJsonObject& status);
    void SetLost(bool lost);
    void Close();

    // --- Any thread ---
    // The number the next report will carry.
    quint64 NextNumber() const;
    // Reports taken in since the module was connected.
    quint64 Count() const { return NextNumber(); }
    QJsonObject Status() const;
    bool Lost() const;
    bool Closed() const;

    enum class Take
    {
        taken,   // report holds the one numbered next, or the oldest kept after it
        waiting, // none yet
        lost,    // the module is gone, and every report before it taken
        closed,  // the module was closed
    };
    // The report numbered next (or, when it is no longer kept, the oldest
    // kept: skipped counts the ones passed over), waiting at most limit for
    // it. next moves past the report taken.
    Take TakeNext(quint64& next, Report& report, quint64& skipped, std::chrono::milliseconds limit);
    // Waits at most limit until count reports have been taken in.
    bool WaitForCount(quint64 count, std::chrono::milliseconds limit);

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<Report> kept;
    quint64 next = 0;
    QJsonObject status;
    bool lost = false;
    bool closed = false;
};
