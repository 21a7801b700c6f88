// Wall time of zorvek88-cmd-sim, as a script calling it would see it: the
// whole process, from start to exit, for --status --json and for --list.
// Each command runs several times and the median is printed beside its goal.
//
//   bench_cmdtool [runs]      (default 21)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
struct Case
{
    const char* title;
    QStringList arguments;
    double goalMs;
};

// Median wall time in ms of runs calls, or -1 when one failed.
double MedianMs(const QStringList& arguments, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(ZORVEK88_CMD_SIM, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return -1;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const Case cases[] = {
        {"--status --json", {"--status", "--json"}, 250.0},
        {"--list", {"--list"}, 50.0},
    };
    bool met = true;
    for (const Case& c : cases) {
        const double median = MedianMs(c.arguments, runs);
        if (median < 0) {
            std::printf("%-18s failed\n", c.title);
            return 1;
        }
        const bool ok = median <= c.goalMs;
        met = met && ok;
        std::printf("%-18s median %7.1f ms of %d runs  (goal %.0f ms: %s)\n", c.title, median, runs,
                    c.goalMs, ok ? "met" : "MISSED");
    }
    return met ? 0 : 2;
}
