// The HID link: finding the module, the connection handshake, writing a
// report, draining input and disconnecting.

#include "device/deviceids.h"
#include "device/incomingreports.h"
#include "device/modulelock.h"
#include "device/zorvekdrv.h"

#include <QElapsedTimer>
#include <QTimer>

#include <hidapi.h>

namespace {
constexpr int deviceInfoPollMs = 600;
constexpr int deviceInfoMaxRequests = 4;
constexpr int requestGapMs = 50;

QString FromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}
} // namespace

bool ZorvekDRV::IsMatchingModule(const hid_device_info* entry) const
{
    return entry->vendor_id == DeviceIds::vendorId && entry->product_id == DeviceIds::productId &&
           entry->manufacturer_string && FromWide(entry->manufacturer_string) == manufacturerString;
}

// Linux lists the module we hold open, and one that another program holds
// locked; both are passed over as if they were not listed.
bool ZorvekDRV::IsPassedOver(const QByteArray& path) const
{
    return (connected && path == heldPath) || lockedPaths.contains(path);
}

void ZorvekDRV::USBEnumTimerHandler()
{
    try {
        if (deviceList)
            hid_free_enumeration(deviceList);
        deviceList = hid_enumerate(0, 0);
        found = false;
        QList<QByteArray> stillLocked;
        for (hid_device_info* entry = deviceList; entry; entry = entry->next) {
            if (!IsMatchingModule(entry))
                continue;
            const QByteArray path(entry->path ? entry->path : "");
            if (lockedPaths.contains(path))
                stillLocked.append(path);
            // While connected, other modules are ignored: connecting to one
            // would replace, and leak, the open handle.
            if (connected || IsPassedOver(path))
                continue;
            found = true;
            Log("Zorvek88 device found. Serial: " + FromWide(entry->serial_number));
        }
        // A module that another program held is tried again once it has left the list.
        lockedPaths = stillLocked;
        if (found)
            ConnectDevice();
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
                if (IsMatchingModule(entry) &&
                    !IsPassedOver(QByteArray(entry->path ? entry->path : ""))) {
                    chosen = entry;
                    break;
                }
            }
        }

        bool opened = false;
        if (chosen) {
            productString = FromWide(chosen->product_string);
            serialString = FromWide(chosen->serial_number);
            Log("Connecting to: " + productString + " Serial: " + serialString + "...");
            const QByteArray path(chosen->path ? chosen->path : "");
            hid_device* handle = hid_open_path(path.constData());
            if (!handle) {
                Log("Connecting failed: " + productString + " Serial: " + serialString);
            } else if (!LockPath(path)) {
                hid_close(handle);
                lockedPaths.append(path);
                Log("Module is in use by another program: " + serialString);
            } else {
                deviceHandle = handle;
                heldPath = path;
                hid_set_nonblocking(deviceHandle, 1);
                connected = true;
                opened = true;
                Log("Connected to: " + productString + " Serial: " + serialString);
                emit newDriverInfoAvailable();
                usbRxTimer->start(rxPeriodMs);
                Log("RX timer started.");
            }
        }

        // Only a module opened by this call gets the handshake.
        if (opened && connected) {
            GetDeviceInfo();
            if (!DeviceInfo.BootloaderMode)
                EnableRTStream();
        }
    } catch (...) {
        const QString text = "Unexpected error occured while connecting to a device. Please try "
                             "reconnecting device.";
        ReportException("Error connecting Zorvek device", text, text);
    }
}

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
