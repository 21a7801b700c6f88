#pragma once

struct TrajectoryData;

// How long a move on the module's trajectory generator may take, for a
// program that waits for it to arrive.
namespace MoveTime {
// Seconds a trapezoid move of distance steps takes at most under the
// block's speed profile, or -1 when the profile cannot move at all.
double MoveSeconds(double distance, const TrajectoryData& t);
// How long to wait for a move of moveSeconds before calling it lost: half
// as long again, and two seconds for the reports to come in.
double ArrivalTimeoutSeconds(double moveSeconds);
} // namespace MoveTime
