#pragma once

#include "device/zorvekdrv.h"
#include "firmware/firmwareimage.h"
#include "logger.h"
#include "messageboxprompt.h"
#include "sim/virtualbus.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

// A fresh link for each firmware test: the process-wide device object closed
// and detached, no remembered serial, an empty virtual bus on the manual
// clock, the window's message-box prompt (answered by ModalAnswerer), and a
// log file whose lines (without time stamps) the test reads back.
class FirmwareFixture
{
public:
    static constexpr const char* logFileName = "firmware-log.txt";

    FirmwareFixture()
    {
        zorvekDrv.Shutdown();
        QFile::remove(logFileName);
        logger = std::make_unique<Logger>(nullptr, logFileName, nullptr);
        zorvekDrv.logger = logger.get();
        zorvekDrv.prompt = &prompt;
        zorvekDrv.DeviceInfo = DeviceInfoRecord();
        zorvekDrv.rememberedSerial.clear();
        zorvekDrv.busy = 0;
        VirtualBus::Reset();
        VirtualBus::SetManualClock(true);
    }

    ~FirmwareFixture()
    {
        zorvekDrv.Shutdown();
        zorvekDrv.rememberedSerial.clear();
        VirtualBus::Reset();
    }

    static QStringList LogLines()
    {
        QFile file(logFileName);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString& line :
             QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
            lines.append(line.mid(timestampLength));
        return lines;
    }

    static QStringList LogLinesFrom(int from) { return LogLines().mid(from); }

    // A module of the given program, signature and application version.
    static VirtualModule::Config ModuleConfig(bool bootloader, bool signatureValid,
                                              quint8 versionMinor)
    {
        VirtualModule::Config config;
        config.modeByte =
            bootloader ? ModuleIdentity::bootloaderModeByte : ModuleModeByte::application;
        config.signature = signatureValid ? ModuleIdentity::validSignature : 0xFFFFFFFF;
        config.appVersionHigh = ModuleIdentity::firmwareVersionMajor;
        config.appVersionLow = versionMinor;
        return config;
    }

    // Plugs a module and lets one enumeration tick connect it.
    static VirtualModule& PlugAndConnect(VirtualModule::Config config)
    {
        VirtualModule& module = VirtualBus::Plug(std::move(config));
        zorvekDrv.USBEnumTimerHandler();
        return module;
    }

    // Lets a restarting module come back and one enumeration tick connect it.
    // A link that has not yet noticed the module leaving does so at its next
    // receive tick.
    static void RestartAndReconnect()
    {
        if (zorvekDrv.connected)
            zorvekDrv.USBRXTimerHandler();
        VirtualBus::AdvanceClockUs(VirtualModule::restartDelayUs);
        zorvekDrv.USBEnumTimerHandler();
    }

    static const unsigned char* Image()
    {
        return reinterpret_cast<const unsigned char*>(FirmwareImage::Data().constData());
    }

    static std::vector<int> CodesFrom(const VirtualModule& module, std::size_t from)
    {
        const std::vector<int> codes = module.ReceivedCodes();
        return std::vector<int>(codes.begin() + std::min(from, codes.size()), codes.end());
    }

    static int Count(const std::vector<int>& codes, int code)
    {
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

private:
    static constexpr int timestampLength = 21; // "yyyy.MM.dd. hh:mm:ss "
    std::unique_ptr<Logger> logger;
    MessageBoxPrompt prompt;
};
