// Chart memory and replot cost over long runs.
//
// Feeds the window's real-time view (MainWindow::DisplayRTData, through the
// device object's real-time record and its newRTDataAvailable signal) with
// simulated real-time reports at 100 per second of simulated time, the
// module in trajectory mode so that both charts take points. Time is
// compressed: the charts run on simulated time and nothing waits. Queued
// replots run every 10 simulated seconds.
//
//   bench_charts [hours...]      default: 1 24
//
// Each run starts from cleared charts and prints, at its end, the peak and
// current memory of the process, the points the charts hold, and the median
// replot time of each chart (thread CPU time of a replot made after the
// queued ones, every 10 simulated seconds) over the run's last 10 simulated
// minutes.

#include "chartclock.h"
#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "simulatedreports.h"
#include "ui_mainwindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
constexpr qint64 reportPeriodMs = 10; // the module streams every 10 ms
constexpr qint64 replotEveryMs = 10 * 1000;
constexpr qint64 sampledTailMs = 10 * 60 * 1000;
constexpr qint64 msPerHour = 3600 * 1000;

// One field of /proc/self/status, in kB.
long StatusKb(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int PointsHeld(QCustomPlot* plot)
{
    int points = 0;
    for (int i = 0; i < plot->graphCount(); ++i)
        points += plot->graph(i)->dataCount();
    return points;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void ShowPageOf(QWidget* widget)
{
    for (QWidget* child = widget; child->parentWidget(); child = child->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget()))
            stack->setCurrentWidget(child);
    }
    QApplication::processEvents();
}

// CPU time of one replot on this thread, so that other processes on the
// machine do not count.
double ReplotCpuMs(QCustomPlot* plot)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    plot->replot(QCustomPlot::rpRefreshHint);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return (end.tv_sec - start.tv_sec) * 1000.0 + (end.tv_nsec - start.tv_nsec) / 1e6;
}

struct RunResult
{
    long peakKb;
    long rssKb;
};

RunResult Run(MainWindow& window, SimulatedChartTime& time, SimulatedModule& module, double hours)
{
    Ui::MainWindow* ui = window.ui;
    ui->btnClearTempLog->click();
    ui->btnClearPosGraph->click();
    QApplication::processEvents();

    const qint64 startMs = time.NowMs();
    const qint64 endMs = startMs + qint64(hours * msPerHour);
    std::vector<double> tempReplotMs;
    std::vector<double> posReplotMs;
    QElapsedTimer wall;
    wall.start();

    while (time.NowMs() < endMs) {
        time.AdvanceMs(reportPeriodMs);
        unsigned char report[InputReport::size] = {};
        module.FillReport(report, time.NowMs());
        window.Controller().Device().Buffer2RTData(report);
        emit window.Controller().Device().newRTDataAvailable();

        if ((time.NowMs() - startMs) % replotEveryMs == 0) {
            QApplication::processEvents();
            if (endMs - time.NowMs() < sampledTailMs) {
                tempReplotMs.push_back(ReplotCpuMs(ui->TempPlot));
                posReplotMs.push_back(ReplotCpuMs(ui->PositionPlot));
            }
        }
    }
    QApplication::processEvents();

    const RunResult result{StatusKb("VmHWM"), StatusKb("VmRSS")};
    std::printf("run %g h: %lld reports in %.1f s of real time\n", hours,
                (long long)((endMs - startMs) / reportPeriodMs), wall.elapsed() / 1000.0);
    std::printf("  peak memory (VmHWM) %ld kB, memory now (VmRSS) %ld kB\n", result.peakKb,
                result.rssKb);
    std::printf("  points held: temperature chart %d, position chart %d\n",
                PointsHeld(ui->TempPlot), PointsHeld(ui->PositionPlot));
    std::printf("  median replot (CPU time) over the last 10 min: temperature chart %.2f ms, "
                "position chart %.2f ms (%zu samples)\n",
                Median(tempReplotMs), Median(posReplotMs), posReplotMs.size());
    std::fflush(stdout);
    return result;
}
} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    std::vector<double> runs;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const double hours = QString(argv[i]).toDouble(&ok);
        if (!ok || hours <= 0) {
            std::fprintf(stderr, "usage: bench_charts [hours...]   (default: 1 24)\n");
            return 2;
        }
        runs.push_back(hours);
    }
    if (runs.empty())
        runs = {1, 24};

    // The window writes log.txt into the working directory.
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    SimulatedChartTime time;
    SetChartTimeSource(&time);
    SimulatedModule module;
    std::vector<RunResult> results;
    {
        MainWindow window;
        ZorvekDRV& device = window.Controller().Device();
        module.device = &device;
        device.StopWatchingBus(); // no module to look for
        window.resize(1280, 900);
        window.show();
        // Show each chart's tab once, so that it is laid out at its working size.
        for (QWidget* chart : {static_cast<QWidget*>(window.ui->TempPlot),
                               static_cast<QWidget*>(window.ui->PositionPlot)})
            ShowPageOf(chart);
        std::printf("charts: temperature %dx%d, position %dx%d pixels\n",
                    window.ui->TempPlot->width(), window.ui->TempPlot->height(),
                    window.ui->PositionPlot->width(), window.ui->PositionPlot->height());

        for (double hours : runs)
            results.push_back(Run(window, time, module, hours));
        device.Shutdown();
    }
    SetChartTimeSource(nullptr);

    if (results.size() > 1) {
        std::printf("last run / first run: peak memory %.2f, memory now %.2f\n",
                    double(results.back().peakKb) / results.front().peakKb,
                    double(results.back().rssKb) / results.front().rssKb);
    }
    return 0;
}
