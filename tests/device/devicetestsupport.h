#pragma once

#include "device/logger.h"
#include "device/zorvekdrv.h"
#include "sim/virtualbus.h"
#include "testeddevice.h"
#include "testlog.h"

#include <QFile>
#include <QPointer>
#include <QStringList>

#include <memory>

// A fresh link for each test: a device object of its own (no device-info
// check installed), an empty virtual bus on the manual clock, and a log file
// of the test's own whose lines (without their time stamps) the test can read.
class DeviceFixture
{
public:
    static constexpr const char* logFileName = "device-log.txt";

    // external: a device object the test made (a controller's) to use
    // instead of one of the fixture's own; it must outlive the fixture.
    explicit DeviceFixture(ZorvekDRV* external = nullptr)
        : device(external ? nullptr : std::make_unique<ZorvekDRV>()),
          used(external ? external : device.get())
    {
        UseTestedDevice(*used);
        QFile::remove(logFileName);
        logger = std::make_unique<Logger>(nullptr, logFileName);
        AttachLogger();
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }

    ~DeviceFixture()
    {
        if (used)
            used->Shutdown();
        device.reset();
        VirtualBus::Reset();
    }

    // Shutdown forgets the logger; this hands it over again.
    void AttachLogger() { TestedDevice().SetLogger(logger.get()); }

    // Every log line so far, the time stamp cut off.
    static QStringList LogLines() { return TestLog::LinesOfFile(logFileName); }

    static int LogCount() { return LogLines().size(); }

    // The lines written since the first `from` lines.
    static QStringList LogLinesFrom(int from) { return LogLines().mid(from); }

    // Plugs a module and lets one enumeration tick connect it.
    static VirtualModule& PlugAndConnect(VirtualModule::Config config = {})
    {
        VirtualModule& module = VirtualBus::Plug(std::move(config));
        TestedDevice().USBEnumTimerHandler();
        return module;
    }

private:
    std::unique_ptr<ZorvekDRV> device; // null when the test gave one
    QPointer<ZorvekDRV> used;          // that one or the own one
    std::unique_ptr<Logger> logger;
};
