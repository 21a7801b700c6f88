// Read latency of the real-time stream: a virtual module streams 100
// reports a second in real time while the application's receive tick takes
// them in; once, in the middle, the event loop is blocked for 350 ms as a
// values exchange blocks it. For every report decoded, the latency is the
// time from the module queueing it to the application decoding it.
//
//   bench_rxlatency [seconds]      (default 60)

#include "device/zorvekdrv.h"
#include "sim/virtualbus.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
constexpr int blockMs = 350;

struct Sample
{
    std::int64_t producedUs;
    std::int64_t latencyUs;
};

void PrintStats(const char* title, std::vector<std::int64_t> latencies)
{
    if (latencies.empty()) {
        std::printf("%-28s no reports\n", title);
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double share) {
        const size_t index = std::min(latencies.size() - 1, size_t(share * latencies.size()));
        return latencies[index] / 1000.0;
    };
    std::printf("%-28s %6zu reports  median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", title,
                latencies.size(), at(0.5), at(0.99), latencies.back() / 1000.0);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;

    VirtualBus::SetManualClock(false);
    VirtualModule& module = VirtualBus::Plug();
    ZorvekDRV device;
    device.InitTimers();

    std::vector<Sample> samples;
    samples.reserve(size_t(seconds) * 110);
    QObject::connect(&device, &ZorvekDRV::newRTDataAvailable, [&] {
        const auto read = VirtualBus::LastRead();
        if (device.IsConnected() && read)
            samples.push_back({read->producedUs, VirtualBus::NowUs() - read->producedUs});
    });

    std::int64_t startUs = 0;
    std::int64_t blockStartUs = 0;
    std::int64_t blockEndUs = 0;
    // Measuring starts once the handshake is over and the stream runs.
    QTimer waitForStream;
    QObject::connect(&waitForStream, &QTimer::timeout, [&] {
        if (!module.IsStreaming())
            return;
        waitForStream.stop();
        samples.clear();
        startUs = VirtualBus::NowUs();
        QTimer::singleShot(seconds * 1000 / 2, [&] {
            blockStartUs = VirtualBus::NowUs();
            device.DelayMs(blockMs);
            blockEndUs = VirtualBus::NowUs();
        });
        QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
    });
    waitForStream.start(20);
    application.exec();
    device.Shutdown();

    // A report that was waiting at any moment of the block counts as in the
    // blocked stretch.
    std::vector<std::int64_t> all, outside;
    for (const Sample& sample : samples) {
        all.push_back(sample.latencyUs);
        const std::int64_t decodedUs = sample.producedUs + sample.latencyUs;
        if (decodedUs <= blockStartUs || sample.producedUs >= blockEndUs)
            outside.push_back(sample.latencyUs);
    }
    std::printf("Streaming %d s at 100 reports/s, event loop blocked once for %.0f ms.\n", seconds,
                (blockEndUs - blockStartUs) / 1000.0);
    PrintStats("all reports", all);
    PrintStats("outside the blocked stretch", outside);
    std::printf("dropped: %d (still queued: %d)\n", VirtualBus::DroppedReports(module),
                VirtualBus::PendingReports(module));
    std::printf("decoded %zu of about %lld produced\n", samples.size(),
                (long long)((VirtualBus::NowUs() - startUs) / VirtualModule::streamPeriodUs));
    return 0;
}
