/*
 * Builds the window on a virtual bus with a manual clock, connects it to one default module, and
 * gives tests that module's received commands. The constructor resets the bus and sets the manual
 * clock. Start must then run once before the accessors are used, and the destructor destroys the
 * window before it resets the bus again.
 */
#include "motionfixture.h"
#include "testeddevice.h"

#include "control/modulecontroller.h"
#include "device/zorvekdrv.h"
#include "mainwindow.h"
#include "sim/virtualbus.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
constexpr int connectTimeoutMs = 5000;
} // namespace

MotionFixture::MotionFixture()
{
    VirtualBus::Reset();
    VirtualBus::SetManualClock(true);
}

MotionFixture::~MotionFixture()
{
    window.reset();
    VirtualBus::Reset();
}

bool MotionFixture::Start()
{
    QFile::remove("log.txt");
    QDir("release").removeRecursively();
    // The module is plugged before the window is built; Start then waits up to connectTimeoutMs
    // for the connection.
    module = &VirtualBus::Plug();
    window = std::make_unique<MainWindow>(nullptr);
    UseTestedDevice(window->Controller().Device());
    UseTestedDevice(window->Controller().Device());
    if (!QTest::qWaitFor([] { return TestedDevice().IsConnected(); }, connectTimeoutMs))
        return false;
    // Let the first real-time reports in, so that RTData is the module's.
    Step(20);
    // Drops the commands sent while connecting, so Codes and Commands start empty.
    ForgetCommands();
    return true;
}

ConfigurationStore& MotionFixture::Configurations()
{
    return *window->Controller().Configurations();
}

void MotionFixture::Step(int ms)
{
    // Steps whole stream periods while done is below ms, each followed by one receive tick.
    for (int done = 0; done < ms; done += VirtualModule::streamPeriodUs / 1000) {
        VirtualBus::AdvanceClockUs(VirtualModule::streamPeriodUs);
        TestedDevice().USBRXTimerHandler();
    }
}

std::vector<int> MotionFixture::Codes() const
{
    return module->ReceivedCodes();
}

std::vector<VirtualModule::ReceivedCommand> MotionFixture::Commands(int code) const
{
    std::vector<VirtualModule::ReceivedCommand> found;
    for (const auto& command : module->Received())
        if (command.code == code)
            found.push_back(command);
    return found;
}

void MotionFixture::ForgetCommands()
{
    module->ClearReceived();
}

// Reads the bytes at position to position + 3, lowest first: 0x01, 0x02, 0x03, 0x04 give
// 0x04030201.
std::uint32_t CommandLE32(const VirtualModule::ReceivedCommand& command, int position)
{
    const auto& r = command.report;
    return std::uint32_t(r[position]) | std::uint32_t(r[position + 1]) << 8 |
           std::uint32_t(r[position + 2]) << 16 | std::uint32_t(r[position + 3]) << 24;
}
