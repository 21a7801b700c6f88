#pragma once

#include <QString>

#include <optional>

class MainWindow;
class BenchWindow;
class VirtualModule;

// How zorvek88-sim starts: the module it plugs in and what the environment
// asks of the run (a tab to show, screenshots to take and then quit).
namespace SimStart {

// Plugs in the module a person starts with: on the real-time clock, with
// its physics and a little noise on the supply voltage.
VirtualModule& PlugStartModule();

struct Options
{
    std::optional<int> tab;    // ZORVEK88_SIM_TAB: page of the main tabs
    QString windowShot;        // ZORVEK88_SIM_SCREENSHOT: main window picture
    QString benchShot;         // ZORVEK88_SIM_BENCH_SCREENSHOT: bench picture
    int shotDelayMs = 6000;    // ZORVEK88_SIM_SCREENSHOT_DELAY_MS
    bool enableDriver = false; // ZORVEK88_SIM_ENABLE=1: start with the driver enabled
    bool demo = false;         // ZORVEK88_SIM_DEMO=1: a scripted move (simdemo.h)
    bool TakesShots() const { return !windowShot.isEmpty() || !benchShot.isEmpty(); }
};

Options FromEnvironment();

// Applies the options to the shown windows; with screenshots asked, they are
// taken after the delay and the application quits.
void Apply(const Options& options, MainWindow& window, BenchWindow& bench, VirtualModule& module);

} // namespace SimStart
