// The HID link: finding the module, the connection handshake, writing a
// report, draining input and disconnecting.

#include "device/deviceids.h"
#include "device/incomingreports.h"
#include "device/modulelock.h"
#include "device/zorvekdrv.h"

#include <QElapsedTimer>
#include <QTimer>

#include <hidapi.h>

#include <optional>

namespace {
constexpr int deviceInfoPollMs = 600;
constexpr int deviceInfoMaxRequests = 4;
constexpr int requestGapMs = 50;

using Reason = ZorvekDRV::PassedOverModule::Reason;

// A module that would not open is tried again on every enumeration tick; one
// that another program holds, every 2 s.
constexpr int openRetryTicks = 1;
constexpr int lockRetryMs = 2000;
constexpr int lockRetryTicks = lockRetryMs / ZorvekDRV::enumPeriodMs;

QString FromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

QByteArray PathOf(const hid_device_info* entry)
{
    return QByteArray(entry->path ? entry->path : "");
}

int RetryTicks(Reason reason)
{
    return reason == Reason::inUse ? lockRetryTicks : openRetryTicks;
}

QString FailureLine(Reason reason, const QString& product, const QString& serial)
{
    const QString failed = "Connecting failed: " + product + " Serial: " + serial;
    switch (reason) {
    case Reason::inUse:
        return "Module is in use by another program: " + serial;
    case Reason::permissionDenied:
        return failed + " (permission denied: see README, 'Using a real module')";
    case Reason::openFailed:
        break;
    }
    return failed;
}
} // namespace

bool ZorvekDRV::IsMatchingModule(const hid_device_info* entry) const
{
    return entry->vendor_id == DeviceIds::vendorId && entry->product_id == DeviceIds::productId &&
           entry->manufacturer_string && FromWide(entry->manufacturer_string) == manufacturerString;
}

// Linux lists the module we hold open, and the modules we could not take;
// both are passed over as if they were not listed.
bool ZorvekDRV::IsPassedOver(const QByteArray& path) const
{
    return (connected && path == heldPath) || passedOver.contains(path);
}

void ZorvekDRV::USBEnumTimerHandler()
{
    try {
        if (deviceList)
            hid_free_enumeration(deviceList);
        deviceList = hid_enumerate(0, 0);
        found = false;
        QHash<QByteArray, PassedOverModule> stillListed;
        for (hid_device_info* entry = deviceList; entry; entry = entry->next) {
            if (!IsMatchingModule(entry))
                continue;
            const QByteArray path = PathOf(entry);
            const auto passed = passedOver.constFind(path);
            if (passed != passedOver.constEnd()) {
                stillListed.insert(path, passed.value());
                continue;
            }
            // While connected, other modules are ignored: connecting to one
            // would replace, and leak, the open handle.
            if (connected)
                continue;
            found = true;
            Log("Zorvek88 device found. Serial: " + FromWide(entry->serial_number));
        }
        // A passed-over module that has left the list is new to the log when
        // it comes back.
        passedOver = stillListed;
        if (found)
            ConnectDevice();
        else if (!connected)
            RetryPassedOver();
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
        if (deviceList)
            hid_free_enumeration(deviceList);
        deviceList = hid_enumerate(0, 0);

        hid_device_info* chosen = nullptr;
        if (!connected) {
            for (hid_device_info* entry = deviceList; entry; entry = entry->next) {
                if (IsMatchingModule(entry) && !IsPassedOver(PathOf(entry))) {
                    chosen = entry;
                    break;
                }
            }
        }
        // Only a module opened by this call gets the handshake.
        if (chosen && TakeModule(chosen, false))
            Handshake();
    } catch (...) {
        const QString text = "Unexpected error occured while connecting to a device. Please try "
                             "reconnecting device.";
        ReportException("Error connecting Zorvek device", text, text);
    }
}

void ZorvekDRV::RetryPassedOver()
{
    try {
        for (hid_device_info* entry = deviceList; entry; entry = entry->next) {
            if (!IsMatchingModule(entry))
                continue;
            const auto passed = passedOver.find(PathOf(entry));
            if (passed == passedOver.end() || --passed.value().ticksToRetry > 0)
                continue;
            if (TakeModule(entry, true)) {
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

bool ZorvekDRV::TakeModule(const hid_device_info* entry, bool quiet)
{
    const QByteArray path = PathOf(entry);
    productString = FromWide(entry->product_string);
    serialString = FromWide(entry->serial_number);
    const QString connecting =
        "Connecting to: " + productString + " Serial: " + serialString + "...";
    if (!quiet)
        Log(connecting);

    hid_device* handle = hid_open_path(path.constData());
    std::optional<Reason> failure;
    if (!handle) {
        failure =
            ModuleLock::IsPermissionDenied(path) ? Reason::permissionDenied : Reason::openFailed;
    } else if (!LockPath(path)) {
        hid_close(handle);
        failure = Reason::inUse;
    }
    if (failure) {
        const auto before = passedOver.constFind(path);
        if (!quiet || before == passedOver.constEnd() || before.value().reason != *failure)
            Log(FailureLine(*failure, productString, serialString));
        passedOver.insert(path, PassedOverModule{*failure, RetryTicks(*failure)});
        return false;
    }

    if (quiet) {
        // Nothing was written of the quiet tries: this one is logged as any
        // connection is.
        Log("Zorvek88 device found. Serial: " + serialString);
        Log("Trying to connect...");
        Log(connecting);
    }
    passedOver.remove(path);
    deviceHandle = handle;
    heldPath = path;
    hid_set_nonblocking(deviceHandle, 1);
    connected = true;
    Log("Connected to: " + productString + " Serial: " + serialString);
    emit newDriverInfoAvailable();
    usbRxTimer->start(rxPeriodMs);
    Log("RX timer started.");
    return true;
}

void ZorvekDRV::Handshake()
{
    if (!connected)
        return;
    GetDeviceInfo();
    if (!DeviceInfo.BootloaderMode)
        EnableRTStream();
}

// hidraw opens are not exclusive: an advisory lock on the node keeps a
// second running copy of the program from driving the same motor.
bool ZorvekDRV::LockPath(const QByteArray& path)
{
    ReleaseLock();
    return ModuleLock::Take(path, &lockFd) != ModuleLock::Outcome::HeldByOther;
}

void ZorvekDRV::ReleaseLock()
{
    ModuleLock::Release(lockFd);
    lockFd = -1;
}

void ZorvekDRV::CloseHandle()
{
    if (deviceHandle) {
        hid_close(deviceHandle);
        deviceHandle = nullptr;
    }
    ReleaseLock();
    heldPath.clear();
}

void ZorvekDRV::GetDeviceInfo()
{
    busy = busyMarker;
    Log("Getting Zorvek device info...");
    if (!connected)
        return;
    usbRxTimer->stop();

    outputReport[OutputReport::commandCode] = Command::getDeviceInfo;
    inputReport[InputReport::replyType] = ReplyType::none;
    replyReceived = false;
    tryCounter = 0;

    while (!replyReceived && tryCounter < deviceInfoMaxRequests && connected) {
        ClearHIDReadBuffer();
        // With a key, the last send scrambled the command code in place: a
        // repeated request would reach the module as another command.
        outputReport[OutputReport::commandCode] = Command::getDeviceInfo;
        SendHIDReport();
        DelayMs(requestGapMs);
        ++tryCounter;
        QElapsedTimer poll;
        poll.start();
        // A failed send or drain has disconnected: there is nothing to read from.
        while (connected && !replyReceived && !poll.hasExpired(deviceInfoPollMs)) {
            transferCount = hid_read(deviceHandle, inputReport, InputReport::readRoom);
            if (transferCount < 0) {
                Log("HID read count < 0. Disconnecting device.");
                DisconnectDevice();
                return;
            }
            if (transferCount != InputReport::size)
                continue;
            if (IsDeviceInfoReply(inputReport))
                replyReceived = true;
        }
    }

    if (replyReceived) {
        Buffer2DeviceInfo();
        CheckFirmware();
        DelayMs(requestGapMs);
        GetDriverValues();
        DelayMs(requestGapMs);
        GetDriverName();
    } else {
        Log("Error while getting Device info");
    }
    if (connected)
        usbRxTimer->start(rxPeriodMs);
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
        transferCount = hid_write(deviceHandle, outputReport, OutputReport::size);
        if (transferCount < 0)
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
    while (connected) {
        transferCount = hid_read(deviceHandle, inputReport, InputReport::readRoom);
        if (transferCount == InputReport::size)
            continue;
        if (transferCount < 0)
            DisconnectDevice();
        break;
    }
}

void ZorvekDRV::DisconnectDevice()
{
    Log("Disconnecting device...");
    usbRxTimer->stop();
    CloseHandle();
    connected = false;
    scramblingKey = 0;
    RTData.Temperature = 0.0;
    RTData.Voltage = 0.0;
    RTData.MotorCurrent = 0.0;
    emit newDriverInfoAvailable();
    emit newRTDataAvailable();
    Log("Zorvek device disconnected!");
}
