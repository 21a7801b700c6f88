// CPU cost of the live display per second of data, at any run length.
//
// Runs the window as the application does: a virtual module in trajectory
// mode is plugged in, the window's enumeration timer connects it, the
// device-info exchange runs and the module streams a real-time report every
// 10 ms of real time, which the receive timer (every 10 ms, non-blocking
// reads) takes in, decodes and announces to MainWindow::DisplayRTData. The
// module's motor moves back and forth (its position and speed are set for
// the next report each time one is shown), so both charts take points.
//
// Before each measurement the charts are filled as a run of 1 minute,
// 1 hour and 24 hours would leave them: decoded reports of the same motion
// are fed to the window on simulated chart time (100 per simulated second,
// without waiting). Measuring, the chart time goes on from there in real
// time. The process's CPU time (CLOCK_PROCESS_CPUTIME_ID: receive tick,
// decoding, status display, charts, painting, the event loop and the
// virtual module itself) is measured over the given number of seconds, once
// with the start page shown and once with the "Auto control" page (the
// position chart) shown. The figure printed is CPU seconds per second of
// data (reports decoded x 10 ms), in percent of one core; beside it, the
// redraws of each chart a second and the share of position-chart redraws
// that drew only the newest points over the picture of an earlier one.
//
//   bench_livecpu [seconds [hours]]   measured seconds per case (default 30);
//                                     charts up to this many hours (default 24)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise;
// there a shown chart paints into its backing store like a visible one.
// With ZORVEK88_BENCH_SCREENSHOTS=DIR set, the window is saved as a picture
// at the end of each case (DIR/<charts>-<page>.png).

#include "chartclock.h"
#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "livechart.h"
#include "mainwindow.h"
#include "simulatedreports.h"
#include "ui_mainwindow.h"

#include "sim/virtualbus.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
constexpr qint64 reportPeriodMs = 10; // the module streams every 10 ms
constexpr int warmUpMs = 1000;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The chart time of a run that was filled on simulated time and goes on in
// real time from where the fill left it.
class ContinuedChartTime : public ChartTimeSource
{
public:
    explicit ContinuedChartTime(SimulatedChartTime& filled) : filled(filled) {}
    void Start() { since.start(); }

    qint64 ElapsedMs(const QElapsedTimer& clock) override
    {
        return filled.ElapsedMs(clock) + since.elapsed();
    }
    void Restart(QElapsedTimer& clock) override
    {
        filled.SetNowMs(filled.NowMs() + since.restart());
        filled.Restart(clock);
    }

private:
    SimulatedChartTime& filled;
    QElapsedTimer since;
};

// The motion of the module: decoded straight into the window for the fill,
// set on the virtual module for the next report while it streams.
struct Motion
{
    SimulatedChartTime& time;
    SimulatedModule script;
    unsigned char report[InputReport::size] = {};

    void FillOne()
    {
        time.AdvanceMs(reportPeriodMs);
        unsigned char filled[InputReport::size] = {};
        script.FillReport(filled, time.NowMs());
        script.device->Buffer2RTData(filled);
        emit script.device->newRTDataAvailable();
    }

    // The module's position and speed at run time nowMs.
    void SetOn(VirtualModule& module, qint64 nowMs)
    {
        script.FillReport(report, nowMs);
        VirtualModule::Live& live = module.LiveValues();
        // The window's start-up (a stop command) leaves the module's run mode.
        live.mode = DriverMode::trajectory;
        live.position = qint32(GetBE32(InputReport::rtCurrentPosition));
        live.speed = qint32(GetBE32(InputReport::rtCurrentSpeed));
    }

    quint32 GetBE32(int at) const
    {
        return quint32(report[at]) << 24 | quint32(report[at + 1]) << 16 |
               quint32(report[at + 2]) << 8 | quint32(report[at + 3]);
    }
};

struct Case
{
    const char* page;
    QWidget* tab;
};

struct Figure
{
    double cpuPercent;
    double reportsPerSecond;
    double tempReplotsPerSecond;
    double posReplotsPerSecond;
    double posReusedPercent;
};

Figure Measure(int seconds, const qint64& reportsShown, const int& tempReplots,
               const int& posReplots, const LiveChart* pos)
{
    RunEventLoopFor(warmUpMs);
    const double cpuStart = ProcessCpuSeconds();
    const qint64 reportsStart = reportsShown;
    const int tempStart = tempReplots;
    const int posStart = posReplots;
    const int reusedStart = pos->HistoryReuses();
    QElapsedTimer wall;
    wall.start();
    RunEventLoopFor(seconds * 1000);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wallSeconds = wall.elapsed() / 1000.0;
    const qint64 reports = reportsShown - reportsStart;

    const double dataSeconds = reports * reportPeriodMs / 1000.0;
    const int posRedraws = posReplots - posStart;
    return Figure{100.0 * cpu / qMax(dataSeconds, 0.001), reports / wallSeconds,
                  (tempReplots - tempStart) / wallSeconds, posRedraws / wallSeconds,
                  100.0 * (pos->HistoryReuses() - reusedStart) / qMax(posRedraws, 1)};
}

VirtualModule& PlugModule()
{
    VirtualModule::Config config;
    VirtualModule::Live& live = config.live;
    live.mode = DriverMode::trajectory;
    live.statusCode = 2; // active
    live.inputPins = InputReport::pinEnable | InputReport::pinStep;
    live.SetVoltage(24.0);
    live.SetTemperature(35.0);
    live.currentCode = 100;
    return VirtualBus::Plug(config);
}
} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    const double maxHours = argc > 2 ? std::atof(argv[2]) : 24.0;

    // The window writes log.txt into the working directory.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    VirtualBus::SetManualClock(false);
    VirtualModule& module = PlugModule();
    SimulatedChartTime filled;
    ContinuedChartTime continued(filled);
    Motion motion{filled, {}, {}};
    {
        MainWindow window;
        window.show();
        Ui::MainWindow* ui = window.ui;
        ZorvekDRV& device = window.Controller().Device();
        motion.script.device = &device;
        // Connected after the window's own handler: runs once the report is shown.
        qint64 reportsShown = 0;
        qint64 runStartMs = 0;
        QElapsedTimer run;
        QObject::connect(&device, &ZorvekDRV::newRTDataAvailable, [&] {
            ++reportsShown;
            if (run.isValid())
                motion.SetOn(module, runStartMs + run.elapsed() + reportPeriodMs);
        });
        int tempReplots = 0;
        int posReplots = 0;
        QObject::connect(ui->TempPlot, &QCustomPlot::afterReplot, [&] { ++tempReplots; });
        QObject::connect(ui->PositionPlot, &QCustomPlot::afterReplot, [&] { ++posReplots; });

        QElapsedTimer connecting;
        connecting.start();
        while (!module.IsStreaming() && connecting.elapsed() < 10000)
            RunEventLoopFor(50);
        if (!module.IsStreaming()) {
            std::fprintf(stderr, "the virtual module did not start streaming\n");
            return 1;
        }
        RunEventLoopFor(500);

        const Case cases[] = {{"start page", ui->tabMainTab->widget(0)},
                              {"Auto control", ui->tabPositionControl}};
        const struct
        {
            const char* name;
            qint64 ms;
        } lengths[] = {{"1 min", 60 * 1000}, {"1 h", 3600 * 1000}, {"24 h", 24 * 3600 * 1000}};

        std::printf("window %dx%d, %d s measured per case\n", window.width(), window.height(),
                    seconds);
        std::printf("%-8s %-14s %12s %10s %14s %14s %12s\n", "charts", "page", "CPU/s data",
                    "reports/s", "temp redraw/s", "pos redraw/s", "pos reused");
        std::fflush(stdout);

        SetChartTimeSource(&filled);
        ui->btnClearTempLog->click();
        ui->btnClearPosGraph->click();
        const qint64 startMs = filled.NowMs();
        std::vector<double> figures;
        for (const auto& length : lengths) {
            if (length.ms > maxHours * 3600 * 1000)
                break;
            ui->tabMainTab->setCurrentWidget(cases[0].tab);
            // Filling blocks the event loop: the receive timer reads nothing
            // meanwhile, and the reports the module queues are dropped or
            // read at once when it goes on.
            SetChartTimeSource(&filled);
            QElapsedTimer fill;
            fill.start();
            while (filled.NowMs() - startMs < length.ms)
                motion.FillOne();
            std::fprintf(stderr, "filled to %s in %.1f s\n", length.name, fill.elapsed() / 1000.0);
            runStartMs = filled.NowMs() - startMs;
            run.start();
            continued.Start();
            SetChartTimeSource(&continued);
            for (const Case& shown : cases) {
                ui->tabMainTab->setCurrentWidget(shown.tab);
                const Figure f =
                    Measure(seconds, reportsShown, tempReplots, posReplots, ui->PositionPlot);
                std::printf("%-8s %-14s %11.2f%% %10.1f %14.1f %14.1f %11.0f%%\n", length.name,
                            shown.page, f.cpuPercent, f.reportsPerSecond, f.tempReplotsPerSecond,
                            f.posReplotsPerSecond, f.posReusedPercent);
                std::fflush(stdout);
                figures.push_back(f.cpuPercent);
                const QString shots = qEnvironmentVariable("ZORVEK88_BENCH_SCREENSHOTS");
                if (!shots.isEmpty())
                    window.grab().save(QString("%1/%2-%3.png")
                                           .arg(shots, QString(length.name).remove(' '),
                                                QString(shown.page).remove(' ')));
            }
            // The fill goes on from where the real time left the charts.
            filled.SetNowMs(filled.NowMs() + run.elapsed());
            run.invalidate();
        }
        if (figures.size() == 6)
            std::printf("24 h / 1 min: start page %.2f, Auto control %.2f\n",
                        figures[4] / figures[0], figures[5] / figures[1]);
        device.Shutdown();
    }
    SetChartTimeSource(nullptr);
    return 0;
}
