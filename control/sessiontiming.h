#pragma once

#include <cmath>
#include <optional>

// The waits of the procedures on a module, the same for every front end.
namespace SessionTiming {
// A question to the listed modules (the listing's device-info request).
constexpr int listReplyMs = 300;
// The driver values, the trajectory settings and the name: three replies.
constexpr int valuesReplyMs = 2000;
// The first real-time reports after the stream was asked for.
constexpr int firstReportsMs = 1000;
// A module restarting (into its boot loader, or into new firmware).
constexpr int restartMs = 10000;
// The module streams one real-time report every 10 ms.
constexpr int reportPeriodMs = 10;
// The longest wait a caller may ask for (a timeout, a recording): a day.
constexpr int longestWaitSeconds = 24 * 3600;

// A wait of seconds in milliseconds; none for what no caller can mean: not
// a number, not above 0, or longer than longestWaitSeconds.
inline std::optional<int> WaitMs(double seconds)
{
    if (!(seconds > 0) || seconds > longestWaitSeconds)
        return std::nullopt;
    return int(std::lround(seconds * 1000));
}
} // namespace SessionTiming
