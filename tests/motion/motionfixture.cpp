#include "motionfixture.h"

#include "appglobals.h"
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
    module = &VirtualBus::Plug();
    window = std::make_unique<MainWindow>(nullptr);
    if (!QTest::qWaitFor([] { return zorvekDrv.IsConnected(); }, connectTimeoutMs))
        return false;
    // Let the first real-time reports in, so that RTData is the module's.
    Step(20);
    ForgetCommands();
    return true;
}

void MotionFixture::Step(int ms)
{
    for (int done = 0; done < ms; done += VirtualModule::streamPeriodUs / 1000) {
        VirtualBus::AdvanceClockUs(VirtualModule::streamPeriodUs);
        zorvekDrv.USBRXTimerHandler();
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

std::uint32_t CommandLE32(const VirtualModule::ReceivedCommand& command, int position)
{
    const auto& r = command.report;
    return std::uint32_t(r[position]) | std::uint32_t(r[position + 1]) << 8 |
           std::uint32_t(r[position + 2]) << 16 | std::uint32_t(r[position + 3]) << 24;
}
