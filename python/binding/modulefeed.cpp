/*
 * Holds a bounded, numbered queue of real-time reports behind one mutex and condition variable.
 * The module's thread appends reports, replaces the status and marks the feed lost or closed.
 * Appending, marking it lost and closing it wake the waiters. Readers keep their own cursor and
 * walk the numbers through TakeNext, or wait for a count.
 */
#include "modulefeed.h"

double ModuleFeed::Now()
{
    // The steady clock is CLOCK_MONOTONIC, as Python's time.monotonic().
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ModuleFeed::Add(const RTDataRecord& rt, const QJsonObject& newStatus)
{
    const double now = Now();
    std::lock_guard<std::mutex> lock(mutex);
    // When full the oldest report is dropped, so the kept numbers stay contiguous from next - size
    // to next - 1.
    if (kept.size() == capacity)
        kept.pop_front();
    kept.push_back({next++, now, rt});
    status = newStatus;
    changed.notify_all();
}

void ModuleFeed::SetStatus(const QJsonObject& newStatus)
{
    std::lock_guard<std::mutex> lock(mutex);
    // No notify: a change of status alone wakes no waiter.
    status = newStatus;
}

void ModuleFeed::SetLost(bool isLost)
{
    std::lock_guard<std::mutex> lock(mutex);
    lost = isLost;
    changed.notify_all();
}

void ModuleFeed::Close()
{
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
    changed.notify_all();
}

quint64 ModuleFeed::NextNumber() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return next;
}

QJsonObject ModuleFeed::Status() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return status;
}

bool ModuleFeed::Lost() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lost;
}

bool ModuleFeed::Closed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

ModuleFeed::Take ModuleFeed::TakeNext(quint64& wanted, Report& report, quint64& skipped,
                                      std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    const auto ready = [&] { return closed || wanted < next || lost; };
    if (!changed.wait_for(lock, limit, ready))
        return Take::waiting;
    // Closing wins over reports still kept.
    if (closed)
        return Take::closed;
    if (wanted >= next)
        return Take::lost;
    // kept holds the numbers next - kept.size() .. next - 1.
    const quint64 oldest = next - kept.size();
    if (wanted < oldest) {
        skipped += oldest - wanted;
        wanted = oldest;
    }
    report = kept[std::size_t(wanted - oldest)];
    ++wanted;
    return Take::taken;
}

bool ModuleFeed::WaitForCount(quint64 count, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [&] { return closed || lost || next >= count; }) &&
           next >= count;
}
