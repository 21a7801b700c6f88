// CPU cost of the live display per second of data, at any run length.
//
// Feeds the window's real-time view (the device object's real-time record,
// decoded from a report, and its newRTDataAvailable signal into
// MainWindow::DisplayRTData) with reports of a module in trajectory mode, so
// that both charts take points. The charts run on simulated time, which
// lets them be filled quickly as they stand after 1 minute, 1 hour and 24
// hours of streaming (100 reports per second of simulated time, fed without
// waiting). Then, for each, reports arrive every 10 ms of real time from a
// timer in the running event loop, as the receive tick delivers them, and
// the process's CPU time (CLOCK_PROCESS_CPUTIME_ID: decoding, status
// display, charts, painting, the event loop itself) is measured over the
// given number of seconds, once with the start page shown and once with the
// "Auto control" page (the position chart) shown. The figure printed is CPU
// seconds per second of data, in percent of one core.
//
//   bench_livecpu [seconds [hours]]   measured seconds per case (default 30);
//                                     charts up to this many hours (default 24)
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise;
// there a shown chart paints into its backing store like a visible one.
// With ZORVEK88_BENCH_SCREENSHOTS=DIR set, the window is saved as a picture
// at the end of each case (DIR/<charts>-<page>.png).

#include "appglobals.h"
#include "chartclock.h"
#include "mainwindow.h"
#include "simulatedreports.h"
#include "ui_mainwindow.h"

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

struct Feed
{
    SimulatedChartTime& time;
    SimulatedModule& module;
    qint64 reports = 0;

    void One()
    {
        time.AdvanceMs(reportPeriodMs);
        module.FillReport(zorvekDrv.inputReport, time.NowMs());
        zorvekDrv.Buffer2RTData();
        emit zorvekDrv.newRTDataAvailable();
        ++reports;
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
};

Figure Measure(Feed& feed, int seconds, const int& tempReplots, const int& posReplots)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(int(reportPeriodMs));
    QObject::connect(&tick, &QTimer::timeout, [&feed] { feed.One(); });
    tick.start();
    RunEventLoopFor(warmUpMs);

    const double cpuStart = ProcessCpuSeconds();
    const qint64 reportsStart = feed.reports;
    const int tempStart = tempReplots;
    const int posStart = posReplots;
    QElapsedTimer wall;
    wall.start();
    RunEventLoopFor(seconds * 1000);
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wallSeconds = wall.elapsed() / 1000.0;
    const qint64 reports = feed.reports - reportsStart;
    tick.stop();

    const double dataSeconds = reports * reportPeriodMs / 1000.0;
    return Figure{100.0 * cpu / dataSeconds, reports / wallSeconds,
                  (tempReplots - tempStart) / wallSeconds, (posReplots - posStart) / wallSeconds};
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

    SimulatedChartTime time;
    SetChartTimeSource(&time);
    SimulatedModule module;
    Feed feed{time, module};
    {
        MainWindow window;
        zorvekDrv.usbEnumTimer->stop(); // no module to look for
        window.show();
        RunEventLoopFor(500);
        Ui::MainWindow* ui = window.ui;
        int tempReplots = 0;
        int posReplots = 0;
        QObject::connect(ui->TempPlot, &QCustomPlot::afterReplot, [&] { ++tempReplots; });
        QObject::connect(ui->PositionPlot, &QCustomPlot::afterReplot, [&] { ++posReplots; });

        const Case cases[] = {{"start page", ui->tabMainTab->currentWidget()},
                              {"Auto control", ui->tabPositionControl}};
        const struct
        {
            const char* name;
            qint64 ms;
        } lengths[] = {{"1 min", 60 * 1000}, {"1 h", 3600 * 1000}, {"24 h", 24 * 3600 * 1000}};

        std::printf("window %dx%d, %d s measured per case\n", window.width(), window.height(),
                    seconds);
        std::printf("%-8s %-14s %12s %10s %14s %14s\n", "charts", "page", "CPU/s data", "reports/s",
                    "temp redraw/s", "pos redraw/s");
        std::fflush(stdout);

        ui->btnClearTempLog->click();
        ui->btnClearPosGraph->click();
        const qint64 startMs = time.NowMs();
        std::vector<double> figures;
        for (const auto& length : lengths) {
            if (length.ms > maxHours * 3600 * 1000)
                break;
            ui->tabMainTab->setCurrentWidget(cases[0].tab);
            QElapsedTimer fill;
            fill.start();
            while (time.NowMs() - startMs < length.ms)
                feed.One();
            std::fprintf(stderr, "filled to %s in %.1f s\n", length.name, fill.elapsed() / 1000.0);
            for (const Case& shown : cases) {
                ui->tabMainTab->setCurrentWidget(shown.tab);
                const Figure f = Measure(feed, seconds, tempReplots, posReplots);
                std::printf("%-8s %-14s %11.2f%% %10.1f %14.1f %14.1f\n", length.name, shown.page,
                            f.cpuPercent, f.reportsPerSecond, f.tempReplotsPerSecond,
                            f.posReplotsPerSecond);
                std::fflush(stdout);
                figures.push_back(f.cpuPercent);
                const QString shots = qEnvironmentVariable("ZORVEK88_BENCH_SCREENSHOTS");
                if (!shots.isEmpty())
                    window.grab().save(QString("%1/%2-%3.png")
                                           .arg(shots, QString(length.name).remove(' '),
                                                QString(shown.page).remove(' ')));
            }
        }
        if (figures.size() == 6)
            std::printf("24 h / 1 min: start page %.2f, Auto control %.2f\n",
                        figures[4] / figures[0], figures[5] / figures[1]);
        zorvekDrv.Shutdown();
    }
    SetChartTimeSource(nullptr);
    return 0;
}
