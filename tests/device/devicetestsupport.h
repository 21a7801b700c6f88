#pragma once

#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "sim/virtualbus.h"
#include "testlog.h"

#include <QFile>
#include <QStringList>

#include <memory>

// A fresh link for each test: the process-wide device object closed and
// detached (no device-info check installed either), an empty virtual bus on
// the manual clock, and a log file of the test's own whose lines (without
// their time stamps) the test can read.
class DeviceFixture
{
public:
    static constexpr const char* logFileName = "device-log.txt";

    DeviceFixture()
    {
        zorvekDrv.Shutdown();
        zorvekDrv.SetDeviceInfoCheck(nullptr);
        QFile::remove(logFileName);
        logger = std::make_unique<Logger>(nullptr, logFileName);
        AttachLogger();
        zorvekDrv.ForgetModules();
        zorvekDrv.SetBusy(false);
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }

    ~DeviceFixture()
    {
        zorvekDrv.Shutdown();
        VirtualBus::Reset();
    }

    // Shutdown forgets the logger; this hands it over again.
    void AttachLogger() { zorvekDrv.SetLogger(logger.get()); }

    // Every log line so far, the time stamp cut off.
    static QStringList LogLines() { return TestLog::LinesOfFile(logFileName); }

    static int LogCount() { return LogLines().size(); }

    // The lines written since the first `from` lines.
    static QStringList LogLinesFrom(int from) { return LogLines().mid(from); }

    // Plugs a module and lets one enumeration tick connect it.
    static VirtualModule& PlugAndConnect(VirtualModule::Config config = {})
    {
        VirtualModule& module = VirtualBus::Plug(std::move(config));
        zorvekDrv.USBEnumTimerHandler();
        return module;
    }

private:
    std::unique_ptr<Logger> logger;
};
