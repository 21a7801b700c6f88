// The HID link: finding the module, the connection handshake, writing a
// report, draining input and disconnecting.

#include "device/heldmodules.h"
#include "device/incomingreports.h"
#include "device/zorvekdrv.h"

#include <QTimer>

#include <algorithm>

namespace {
constexpr int deviceInfoPollMs = 600;
constexpr int deviceInfoMaxRequests = 4;
constexpr int requestGapMs = 50;

using Reason = ModuleLink::OpenResult;

// A module that would not open is tried again on every enumeration tick; one
// that another program holds, every 2 s.
constexpr int openRetryTicks = 1;
constexpr int lockRetryMs = 2000;
constexpr int lockRetryTicks = lockRetryMs / ZorvekDRV::enumPeriodMs;

int RetryTicks(Reason reason)
{
    return reason == Reason::InUse ? lockRetryTicks : openRetryTicks;
}

QString FailureLine(Reason reason, const QString& product, const QString& serial)
{
    const QString failed = "Connecting failed: " + product + " Serial: " + serial;
    switch (reason) {
    case Reason::InUse:
        return "Module is in use by another program: " + serial;
    case Reason::PermissionDenied:
        return failed + " (permission denied: see README, 'Using a real module')";
    case Reason::Unopenable:
    case Reason::HeldHere:
    case Reason::Opened:
        break;
    }
    return failed;
}
} // namespace

// Linux lists the modules this process holds open (this object's and the
// other device objects'), and the modules we could not take; all are passed
// over as if they were not listed.
bool ZorvekDRV::IsPassedOver(const QByteArray& path) const
{
    return HeldModules::IsHeld(path) || passedOver.contains(path);
}

void ZorvekDRV::USBEnumTimerHandler()
{
    try {
        const QList<ListedModule> listed = ModuleLink::ListModules();
        bool found = false;
        QHash<QByteArray, PassedOverModule> stillListed;
        for (const ListedModule& module : listed) {
            // Another device object of this process drives it: not ours to
            // find, and nothing to tell.
            if (HeldModules::IsHeld(module.path))
                continue;
            const auto passed = passedOver.constFind(module.path);
            if (passed != passedOver.constEnd()) {
                stillListed.insert(module.path, passed.value());
                continue;
            }
            // While connected, other modules are ignored: connecting to one
            // would replace, and leak, the open handle.
            if (connected)
                continue;
            found = true;
            Log("Zorvek88 device found. Serial: " + module.serial);
        }
        // A passed-over module that has left the list is new to the log when
        // it comes back.
        passedOver = stillListed;
        if (found)
            ConnectDevice();
        else if (!connected)
            RetryPassedOver(listed);
    } catch (...) {
        ReportException("Error enumerating devices",
                        "Unexpected error occured while enumerating HID devices. Please try "
                        "reconnecting device.",
                        "Unexpected error occured while enumerating HID devices.");
    }
}

void ZorvekDRV::ConnectDevice()
{
    try {
        Log("Trying to connect...");
        const QList<ListedModule> listed = ModuleLink::ListModules();
        const ListedModule* chosen = nullptr;
        if (!connected) {
            for (const ListedModule& module : listed) {
                if (!IsPassedOver(module.path)) {
                    chosen = &module;
                    break;
                }
            }
        }
        // Only a module opened by this call gets the handshake.
        if (chosen && TakeModule(*chosen, false))
            Handshake();
    } catch (...) {
        const QString text = "Unexpected error occured while connecting to a device. Please try "
                             "reconnecting device.";
        ReportException("Error connecting Zorvek device", text, text);
    }
}

bool ZorvekDRV::ConnectChosen(const QByteArray& path)
{
    if (Holds(path))
        return true;
    try {
        const QList<ListedModule> listed = ModuleLink::ListModules();
        const auto chosen = std::find_if(listed.begin(), listed.end(),
                                         [&](const ListedModule& m) { return m.path == path; });
        // Gone since the operator saw it, or taken by another device object here.
        if (chosen == listed.end() || HeldModules::IsHeld(path))
            return false;
        if (connected)
            DisconnectDevice();
        passedOver.remove(path);
        Log("Zorvek88 device found. Serial: " + chosen->serial);
        Log("Trying to connect...");
        if (!TakeModule(*chosen, false))
            return false;
        Handshake();
        return connected;
    } catch (...) {
        const QString text = "Unexpected error occured while connecting to a device. Please try "
                             "reconnecting device.";
        ReportException("Error connecting Zorvek device", text, text);
        return false;
    }
}

void ZorvekDRV::RetryPassedOver(const QList<ListedModule>& listed)
{
    try {
        for (const ListedModule& module : listed) {
            const auto passed = passedOver.find(module.path);
            if (passed == passedOver.end() || --passed.value().ticksToRetry > 0)
                continue;
            if (TakeModule(module, true)) {
                Handshake();
                return;
            }
        }
    } catch (...) {
        const QString text = "Unexpected error occured while connecting to a device. Please try "
                             "reconnecting device.";
        ReportException("Error connecting Zorvek device", text, text);
    }
}

bool ZorvekDRV::TakeModule(const ListedModule& module, bool quiet)
{
    productString = module.product;
    serialString = module.serial;
    const QString connecting =
        "Connecting to: " + productString + " Serial: " + serialString + "...";
    if (!quiet)
        Log(connecting);

    const Reason opened = link.Open(module.path);
    // Taken by another device object of this process since it was listed.
    if (opened == Reason::HeldHere)
        return false;
    if (opened != Reason::Opened) {
        const auto before = passedOver.constFind(module.path);
        if (!quiet || before == passedOver.constEnd() || before.value().reason != opened)
            Log(FailureLine(opened, productString, serialString));
        passedOver.insert(module.path, PassedOverModule{opened, RetryTicks(opened)});
        return false;
    }

    if (quiet) {
        // Nothing was written of the quiet tries: this one is logged as any
        // connection is.
        Log("Zorvek88 device found. Serial: " + serialString);
        Log("Trying to connect...");
        Log(connecting);
    }
    passedOver.remove(module.path);
    connected = true;
    Log("Connected to: " + productString + " Serial: " + serialString);
    emit newDriverInfoAvailable();
    ResumeReceiving();
    Log("RX timer started.");
    return true;
}

void ZorvekDRV::Handshake()
{
    if (!connected)
        return;
    GetDeviceInfo();
    if (!deviceInfo.BootloaderMode)
        EnableRTStream();
}

void ZorvekDRV::CloseLink()
{
    link.Close();
    connected = false;
    scramblingKey = 0;
}

bool ZorvekDRV::AttachModule(const QByteArray& path)
{
    if (link.Open(path) != ModuleLink::OpenResult::Opened)
        return false;
    connected = true;
    return true;
}

ModuleLink::PollResult ZorvekDRV::AskDeviceInfo(int tries, int replyMs, int gapMs)
{
    for (int attempt = 0; attempt < tries && connected; ++attempt) {
        ClearHIDReadBuffer();
        // With a key, the last send scrambled the command code in place: a
        // repeated request would reach the module as another command.
        outputReport[OutputReport::commandCode] = Command::getDeviceInfo;
        SendHIDReport();
        // A failed send or drain has disconnected: there is nothing to read from.
        if (!connected)
            break;
        if (gapMs > 0)
            DelayMs(gapMs);
        const ModuleLink::PollResult outcome = link.Poll(inputReport, replyMs, IsDeviceInfoReply);
        if (outcome == ModuleLink::PollResult::Failed) {
            Log("HID read count < 0. Disconnecting device.");
            DisconnectDevice();
        }
        if (outcome != ModuleLink::PollResult::TimedOut)
            return outcome;
    }
    return ModuleLink::PollResult::TimedOut;
}

FirmwareCheck ZorvekDRV::RunDeviceInfoCheck()
{
    // Nothing installed: the exchange goes on as for a current module.
    if (!deviceInfoCheck)
        return FirmwareCheck::Unchanged;
    return deviceInfoCheck(*this);
}

ModuleLink::PollResult ZorvekDRV::PollReply(int timeoutMs, const ModuleLink::Accept& accept)
{
    // A closed link has no handle to read from.
    if (!connected)
        return ModuleLink::PollResult::TimedOut;
    return link.Poll(inputReport, timeoutMs, accept);
}

void ZorvekDRV::GetDeviceInfo()
{
    busy = busyMarker;
    Log("Getting Zorvek device info...");
    // An exchange that cannot run, or ends in a lost module, leaves the link
    // free: a values write must hear "no module", not "busy".
    if (!connected) {
        busy = 0;
        return;
    }
    usbRxTimer->stop();

    inputReport[InputReport::replyType] = ReplyType::none;
    const ModuleLink::PollResult outcome =
        AskDeviceInfo(deviceInfoMaxRequests, deviceInfoPollMs, requestGapMs);
    // The failed read has disconnected the module and said why.
    if (outcome == ModuleLink::PollResult::Failed) {
        busy = 0;
        return;
    }

    if (outcome == ModuleLink::PollResult::Received) {
        Buffer2DeviceInfo(inputReport);
        // The firmware check, when one is installed; its outcome changes
        // nothing here: a module it restarted or lost is found by the sends
        // and the receive tick.
        RunDeviceInfoCheck();
        DelayMs(requestGapMs);
        GetDriverValues();
        DelayMs(requestGapMs);
        GetDriverName();
    } else {
        Log("Error while getting Device info");
    }
    if (connected)
        ResumeReceiving();
    busy = 0;
    emit newDriverInfoAvailable();
}

void ZorvekDRV::SendHIDReport()
{
    try {
        if (!connected)
            return;
        inputReport[InputReport::replyType] = ReplyType::none;
        EncodeData(outputReport, scramblingKey);
        if (!link.Send(outputReport))
            DisconnectDevice();
    } catch (...) {
        ReportException("Error writing to HID device",
                        "Unexpected error occured while ewriting to HID device. Please try "
                        "reconnecting device.",
                        "Unexpected error occured while ewriting to HID device.");
    }
}

void ZorvekDRV::ClearHIDReadBuffer()
{
    if (connected && !link.Drain(inputReport))
        DisconnectDevice();
}

void ZorvekDRV::DisconnectDevice()
{
    Log("Disconnecting device...");
    usbRxTimer->stop();
    CloseLink();
    rtData.Temperature = 0.0;
    rtData.Voltage = 0.0;
    rtData.MotorCurrent = 0.0;
    // The next module tells its own name.
    heldNameBytes.clear();
    emit newDriverInfoAvailable();
    emit newRTDataAvailable();
    Log("Zorvek device disconnected!");
}
