/*
 * Reads how zorvek88-sim should start from the environment and the command line, plugs in the
 * start modules and applies the options to the two windows. main calls FromArguments, then
 * PlugStartModules, then Apply once both windows are shown; Apply may end the run after taking
 * screenshots.
 */
#include "simstart.h"

#include "benchwindow.h"
#include "mainwindow.h"
#include "sim/virtualbus.h"
#include "simdemo.h"

#include <QApplication>
#include <QDebug>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {
constexpr double startSupplyVolts = 24.0;
constexpr int benchGap = 12; // pixels between the two windows
constexpr int maxModules = 16;

std::optional<int> IntFromEnvironment(const char* name)
{
    bool ok = false;
    // ok stays false both for an unset variable and for one that is not a number, so both give no
    // value.
    const int value = qEnvironmentVariableIntValue(name, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void SaveShot(QWidget& widget, const QString& fileName)
{
    // An empty name means that picture was not asked for.
    if (fileName.isEmpty())
        return;
    if (!widget.grab().save(fileName))
        qWarning() << "Could not write the screenshot" << fileName;
}
} // namespace

namespace SimStart {

std::vector<VirtualModule*> PlugStartModules(int count)
{
    std::vector<VirtualModule*> modules;
    // Zero or a negative count still plugs one module, numbered from 1.
    for (int number = 1; number <= std::max(1, count); ++number) {
        VirtualModule::Config config;
        config.name = VirtualModule::NumberedName(number);
        // Set in the configuration before plugging, so the live values start at 24 V; the physics
        // are set afterwards on the module the bus returns.
        config.live.SetVoltage(startSupplyVolts);
        VirtualModule& module = VirtualBus::Plug(config);
        module.Physics().enabled = true;
        module.Physics().supplyVolts = startSupplyVolts;
        module.Physics().SetNoise(true);
        modules.push_back(&module);
    }
    return modules;
}

Options FromEnvironment()
{
    Options options;
    options.tab = IntFromEnvironment("ZORVEK88_SIM_TAB");
    options.windowShot = qEnvironmentVariable("ZORVEK88_SIM_SCREENSHOT");
    options.benchShot = qEnvironmentVariable("ZORVEK88_SIM_BENCH_SCREENSHOT");
    if (const auto delay = IntFromEnvironment("ZORVEK88_SIM_SCREENSHOT_DELAY_MS"))
        options.shotDelayMs = *delay;
    options.enableDriver = IntFromEnvironment("ZORVEK88_SIM_ENABLE").value_or(0) != 0;
    options.demo = IntFromEnvironment("ZORVEK88_SIM_DEMO").value_or(0) != 0;
    options.modules = IntFromEnvironment("ZORVEK88_SIM_MODULES").value_or(1);
    return options;
}

std::optional<Options> FromArguments(const QStringList& arguments, QString& error)
{
    Options options = FromEnvironment();
    for (int i = 1; i < arguments.size(); ++i) {
        // Anything but --modules followed by a value fails, a trailing --modules included; a
        // repeated --modules keeps the last count.
        if (arguments.at(i) != "--modules" || i + 1 >= arguments.size()) {
            error =
                "unknown argument '" + arguments.at(i) + "' (usage: zorvek88-sim [--modules N])";
            return std::nullopt;
        }
        bool ok = false;
        const int count = arguments.at(++i).toInt(&ok);
        // --modules 3 gives three modules; 0, 17 or text fail.
        if (!ok || count < 1 || count > maxModules) {
            error = QString("--modules takes a number from 1 to %1").arg(maxModules);
            return std::nullopt;
        }
        options.modules = count;
    }
    return options;
}

void Apply(const Options& options, MainWindow& window, BenchWindow& bench, VirtualModule& module)
{
    // The bench opens benchGap pixels right of the main window's frame, top edges level.
    bench.move(window.frameGeometry().topRight() + QPoint(benchGap, 0));
    if (options.tab) {
        if (auto* tabs = window.findChild<QTabWidget*>("tabMainTab"))
            tabs->setCurrentIndex(*options.tab);
    }
    if (options.enableDriver) {
        module.SetEnableInput(true);
    }
    if (options.demo)
        SimDemo::Start(window);
    if (!options.TakesShots())
        return;
    // The options are copied into the callback; both pictures are taken before quit ends the event
    // loop.
    QTimer::singleShot(options.shotDelayMs, &window, [&window, &bench, options] {
        SaveShot(window, options.windowShot);
        SaveShot(bench, options.benchShot);
        QApplication::quit();
    });
}

} // namespace SimStart
