#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class MainWindow;
class BenchWindow;
class VirtualModule;

// How zorvek88-sim starts: the module it plugs in and what the environment
// asks of the run (a tab to show, screenshots to take and then quit).
namespace SimStart {

// Plugs in the modules a person starts with (count, at least one): on the
// real-time clock, with their physics and a little noise on the supply
// voltage, each with a serial and a name of its own ("Virtual bench
// module", "Virtual bench module 2", ...).
std::vector<VirtualModule*> PlugStartModules(int count);

struct Options
{
    std::optional<int> tab;    // ZORVEK88_SIM_TAB: page of the main tabs
    QString windowShot;        // ZORVEK88_SIM_SCREENSHOT: main window picture
    QString benchShot;         // ZORVEK88_SIM_BENCH_SCREENSHOT: bench picture
    int shotDelayMs = 6000;    // ZORVEK88_SIM_SCREENSHOT_DELAY_MS
    bool enableDriver = false; // ZORVEK88_SIM_ENABLE=1: start with the driver enabled
    bool demo = false;         // ZORVEK88_SIM_DEMO=1: a scripted move (simdemo.h)
    int modules = 1;           // --modules N (or ZORVEK88_SIM_MODULES): modules plugged in
    bool TakesShots() const { return !windowShot.isEmpty() || !benchShot.isEmpty(); }
};

Options FromEnvironment();
// The environment's options, then the command line's (--modules N). Empty,
// with the reason in error, for an argument it does not know.
std::optional<Options> FromArguments(const QStringList& arguments, QString& error);

// Applies the options to the shown windows; with screenshots asked, they are
// taken after the delay and the application quits.
void Apply(const Options& options, MainWindow& window, BenchWindow& bench, VirtualModule& module);

} // namespace SimStart
