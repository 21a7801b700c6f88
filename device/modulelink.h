#pragma once

#include "device/reportlayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct hid_device_;
typedef struct hid_device_ hid_device;
struct hid_device_info;

// One module on the bus as the enumeration lists it.
struct ListedModule
{
    QByteArray path;
    QString product; // the USB product string; empty when the entry has none
    QString serial;  // the USB serial string; empty when the entry has none
};

// The USB HID link to one module: the only code that calls hidapi, and only
// its seven calls (hid_enumerate, hid_free_enumeration, hid_open_path,
// hid_set_nonblocking, hid_write, hid_read, hid_close). It moves bytes and
// nothing more: scrambling, decoding and logging are the caller's.
class ModuleLink
{
public:
    ModuleLink() = default;
    // Closes the module when it is still open.
    ~ModuleLink();
    ModuleLink(const ModuleLink&) = delete;
    ModuleLink& operator=(const ModuleLink&) = delete;

    // True for an entry of the bus with the module's USB ids and
    // manufacturer; an entry without a manufacturer string is no module.
    static bool IsZorvekModule(const hid_device_info* entry);

    // Every Zorvek module on the bus, in bus order. Linux also lists the
    // modules that are open, this link's included. Empty when there are none
    // or the bus could not be listed.
    static QList<ListedModule> ListModules();

    enum class OpenResult
    {
        Opened,           // open, locked where the node can be locked, reads do not block
        Unopenable,       // the system refused the open; nothing is held
        PermissionDenied, // the node is not this user's to open (no udev rule); nothing is held
        InUse,            // another program holds the module's lock; closed again
        HeldHere,         // another link of this process has it open; nothing is held
    };
    // Opens the module at path: hid_open_path, then the advisory lock of its
    // node (device/modulelock.h), then non-blocking reads. A link that is
    // open closes its module first.
    OpenResult Open(const QByteArray& path);

    // Closes the module and releases its lock; a closed link stays closed.
    void Close();
    bool IsOpen() const { return handle != nullptr; }
    // The path of the open module; empty when closed.
    const QByteArray& Path() const { return openPath; }

    // Writes one output report (OutputReport::size bytes, as given). True
    // when it was written; false when the write failed (the module is gone)
    // or the link is closed.
    bool Send(const unsigned char* report);

    enum class ReadResult
    {
        Received,   // buffer holds one whole input report (InputReport::size bytes)
        NothingYet, // nothing waiting, or a short read that is no report
        Failed,     // the read failed: the module is gone
    };
    // Reads one waiting report into buffer (InputReport::readRoom bytes)
    // without waiting for one.
    ReadResult ReadOne(unsigned char* buffer);

    enum class PollResult
    {
        Received, // buffer holds a report that accept took
        TimedOut, // timeoutMs passed without one; the reports read were passed over
        Failed,   // a read failed: the module is gone
    };
    using Accept = std::function<bool(const unsigned char* report)>;
    // Reads reports into buffer (InputReport::readRoom bytes), busy-waiting,
    // until accept takes one or timeoutMs have passed; at least one read is
    // made. The exchanges that wait for their own reply stop the receive
    // tick and poll with this.
    PollResult Poll(unsigned char* buffer, int timeoutMs, const Accept& accept);

    // Reads away every report that is waiting, into buffer. True when the
    // queue is empty; false when a read failed (the module is gone).
    bool Drain(unsigned char* buffer);

private:
    hid_device* handle = nullptr;
    QByteArray openPath;
    int lockFd = -1;
};
