/*
 * Stands in for the hidapi library with a bench of virtual modules held in one process-wide bus,
 * so client code can enumerate, open, write and read them as it would real hardware. Tests plug
 * modules into slots and can unplug them, hold them locked, make opens fail and switch to a manual
 * clock. Enumerate, open, write and read first run ProduceAll: restarting modules whose return
 * time has passed are booted, modules that chose to leave are taken off, and each plugged module
 * produces what is due, delivered into the queues of its open handles. A write goes to the module
 * at once and its replies are queued before the call returns. One recursive mutex guards all of
 * this, so public functions may call one another.
 */
#include "virtualbus.h"

#include "device/linkdelay.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// One open handle: hidapi's opaque device type.
struct hid_device_
{
    VirtualModule* module = nullptr; // null once the module is gone
    bool dead = false;               // unplugged: every call fails from now on
    // Reports waiting for hid_read, oldest first; Deliver stops adding at
    // VirtualBus::queueCapacity.
    std::deque<VirtualModule::SentReport> queue;
    // Reports Deliver could not queue because the queue was full; the oldest ones are kept and the
    // new ones counted here.
    int dropped = 0;
};

namespace {

// The report id byte plus the 64 bytes of one output report, the only write length hid_write
// accepts.
constexpr int writeLength = 65;
constexpr unsigned char reportId = 0;

struct Slot
{
    // The slot owns the module on the heap, so references handed out by Plug stay valid while the
    // vector grows, until Reset clears the slots.
    std::unique_ptr<VirtualModule> module;
    // Set by Plug to pathPrefix followed by the slot count at plug time, so it matches the slot's
    // index until Reset starts the count again from 0.
    std::string path;
    bool plugged = true;
    // Read by zorvek_virtual_lock_path through IsLockedByOther; it has no effect on hid_open_path
    // itself.
    bool lockedByOther = false;
    // Makes hid_open_path fail with the matching error while set; it outlives unplugging and
    // replugging.
    VirtualBus::OpenFailure openFailure = VirtualBus::OpenFailure::none;
    // Counts calls of hid_open_path for this path, the failed ones included, once the slot exists.
    int openAttempts = 0;
    // Set by TakeDeparture, cleared by ProduceAll when the time comes and by Unplug.
    std::optional<std::int64_t> returnUs; // a restarting module is back on the bus then
};

struct Bus
{
    std::vector<Slot> moduleSlots;
    std::vector<std::unique_ptr<hid_device_>> handles;
    // The bus starts on the real clock; SetManualClock swaps it, carrying the current time over.
    std::unique_ptr<VirtualClock> clock = std::make_unique<SteadyVirtualClock>();
    bool manualClock = false;
    // Filled by each successful hid_read, kept until Reset.
    std::optional<VirtualBus::ReadRecord> lastRead;
    std::wstring lastError;
    bool hasError = false;
};

// Scripts act on the bench from one thread while each open module's own
// thread reads and writes: every call of the bus holds this lock.
using BusLock = std::lock_guard<std::recursive_mutex>;

// Never destroyed: a handle may still be closed by another static object's
// destructor at process end.
Bus& TheBus()
{
    static Bus* bus = new Bus;
    return *bus;
}

} // namespace

std::recursive_mutex& VirtualBus::BusMutex()
{
    // Leaked like the bus itself, for the same reason: a handle closed during process teardown
    // still needs the lock.
    static std::recursive_mutex* mutex = new std::recursive_mutex;
    return *mutex;
}

namespace {
using VirtualBus::BusMutex;

// Records the text for hid_error; it stays until the next failure or Reset, successful calls do
// not clear it.
void Fail(const char* text)
{
    Bus& bus = TheBus();
    bus.lastError = QString::fromUtf8(text).toStdWString();
    bus.hasError = true;
}

// A null result means the module is no longer on the bus, for instance after Reset destroyed its
// slot.
Slot* SlotOf(const VirtualModule& module)
{
    for (Slot& slot : TheBus().moduleSlots)
        if (slot.module.get() == &module)
            return &slot;
    return nullptr;
}

// A null path matches nothing; otherwise the text must equal a slot's path exactly.
Slot* SlotOf(const char* path)
{
    if (!path)
        return nullptr;
    for (Slot& slot : TheBus().moduleSlots)
        if (slot.path == path)
            return &slot;
    return nullptr;
}

// The pointer is checked against the bus's own list, so a handle already closed, or never opened,
// yields null just as a dead one does.
hid_device_* LiveHandle(hid_device* device)
{
    for (const auto& handle : TheBus().handles)
        if (handle.get() == device)
            return handle->dead ? nullptr : handle.get();
    return nullptr;
}

// Hands what the module produced to each of its open handles.
void Deliver(VirtualModule& module)
{
    // The module's output is taken once and copied into every live handle of that module, so two
    // handles each see every report; with no handle open the reports are lost.
    std::deque<VirtualModule::SentReport> produced = module.TakeOutput();
    for (const auto& handle : TheBus().handles) {
        if (handle->dead || handle->module != &module)
            continue;
        for (const auto& report : produced) {
            if (static_cast<int>(handle->queue.size()) < VirtualBus::queueCapacity)
                handle->queue.push_back(report);
            else
                ++handle->dropped;
        }
    }
}

// Declared ahead because TakeDeparture, defined next, uses it.
void KillHandles(const VirtualModule* module);

// A module that leaves the bus on its own goes as Unplug takes it; a
// restarting one is due back later.
void TakeDeparture(Slot& slot)
{
    // A module that leaves during a write or a Produce reports it here; without a departure
    // nothing changes.
    const auto departure = slot.module->TakeDeparture();
    if (!departure)
        return;
    slot.plugged = false;
    slot.module->PowerDown();
    // Open handles die like on Unplug; a client must open the path again after the module is back.
    KillHandles(slot.module.get());
    // When the departure carries no return time the slot stays unplugged until Replug.
    slot.returnUs = departure->backUs;
}

void ProduceAll()
{
    Bus& bus = TheBus();
    const std::int64_t now = bus.clock->NowUs();
    for (Slot& slot : bus.moduleSlots) {
        // A module due back is booted before this round's departure check and Produce, so it can
        // produce in the same call it returns in.
        if (!slot.plugged && slot.returnUs && *slot.returnUs <= now) {
            slot.returnUs.reset();
            slot.plugged = true;
            slot.module->Boot();
        }
        if (slot.plugged)
            TakeDeparture(slot);
        if (!slot.plugged)
            continue;
        // Produce gets the same timestamp for every slot, so one call moves all modules to one
        // moment.
        slot.module->Produce(now);
        Deliver(*slot.module);
    }
}

// Each serial byte depends on its position and the module number, so the serial, and with it the
// scrambling key, follow from the plug order.
ModuleScrambler::Serial SerialFor(int number)
{
    ModuleScrambler::Serial serial{};
    for (int i = 0; i < static_cast<int>(serial.size()); ++i)
        serial[i] = static_cast<std::uint8_t>(0x11 * (i + 1) + 0x3B * number);
    // Flipping bit 0 of byte 0 flips bit 24 of the key: a key of 0 becomes 0x01000000, which is
    // never zero.
    if (ModuleScrambler::KeyFromSerial(serial) == 0)
        serial[0] ^= 0x01; // a zero key would leave the module's traffic plain
    return serial;
}

// The buffer comes from calloc, zero-filled one element past the text so the terminator is already
// there, and hid_free_enumeration releases it with free.
wchar_t* WideCopy(const std::string& text)
{
    const std::wstring wide = QString::fromUtf8(text.c_str()).toStdWString();
    auto* copy = static_cast<wchar_t*>(std::calloc(wide.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, wide.c_str(), wide.size());
    return copy;
}

// A null module kills every handle, as Reset needs; the handle objects stay until hid_close, only
// their queued reports are dropped.
void KillHandles(const VirtualModule* module)
{
    for (const auto& handle : TheBus().handles) {
        if (module && handle->module != module)
            continue;
        handle->dead = true;
        handle->queue.clear();
    }
}

} // namespace

namespace VirtualBus {

// The module gets a copy of the configuration; a serial is filled in only when the caller gave
// none, numbered by the slot count before this one is added.
VirtualModule& Plug(const VirtualModule::Config& config)
{
    const BusLock guard(BusMutex());
    Bus& bus = TheBus();
    const int number = static_cast<int>(bus.moduleSlots.size());
    VirtualModule::Config own = config;
    if (!own.serial)
        own.serial = SerialFor(number);
    Slot slot;
    slot.module = std::make_unique<VirtualModule>(std::move(own));
    slot.path = VirtualBus::pathPrefix + std::to_string(number);
    bus.moduleSlots.push_back(std::move(slot));
    return *bus.moduleSlots.back().module;
}

// Clearing the return time comes before the plugged check, so a module that is away restarting
// stays out instead of coming back.
void Unplug(VirtualModule& module)
{
    const BusLock guard(BusMutex());
    Slot* slot = SlotOf(module);
    if (slot)
        slot->returnUs.reset(); // pulled out while restarting: it stays out
    if (!slot || !slot->plugged)
        return;
    slot->plugged = false;
    module.PowerDown();
    KillHandles(&module);
}

// Unplug first powers the module down and kills the old handles, so clients see a removal and must
// open again; the slot is then back on the bus.
void Replug(VirtualModule& module)
{
    const BusLock guard(BusMutex());
    Slot* slot = SlotOf(module);
    if (!slot)
        return;
    Unplug(module);
    slot->plugged = true;
}

bool IsPlugged(const VirtualModule& module)
{
    const BusLock guard(BusMutex());
    const Slot* slot = SlotOf(module);
    return slot && slot->plugged;
}

std::vector<VirtualModule*> Modules()
{
    const BusLock guard(BusMutex());
    std::vector<VirtualModule*> modules;
    for (const Slot& slot : TheBus().moduleSlots)
        modules.push_back(slot.module.get());
    return modules;
}

std::string Path(const VirtualModule& module)
{
    const BusLock guard(BusMutex());
    const Slot* slot = SlotOf(module);
    return slot ? slot->path : std::string();
}

// Handles are kept because clients may still hold their pointers; they are made dead and their
// module pointer nulled before the slots, and the modules in them, are destroyed. The clock and
// its mode are left as they are.
void Reset()
{
    const BusLock guard(BusMutex());
    Bus& bus = TheBus();
    KillHandles(nullptr);
    for (const auto& handle : bus.handles)
        handle->module = nullptr;
    bus.moduleSlots.clear();
    bus.lastRead.reset();
    bus.hasError = false;
}

void HoldLock(VirtualModule& module, bool held)
{
    const BusLock guard(BusMutex());
    if (Slot* slot = SlotOf(module))
        slot->lockedByOther = held;
}

bool IsLockedByOther(const char* path)
{
    const BusLock guard(BusMutex());
    const Slot* slot = SlotOf(path);
    return slot && slot->lockedByOther;
}

void SetOpenFailure(VirtualModule& module, OpenFailure failure)
{
    const BusLock guard(BusMutex());
    if (Slot* slot = SlotOf(module))
        slot->openFailure = failure;
}

// An unplugged module reports no access problem, whatever its open failure setting.
bool IsAccessDenied(const char* path)
{
    const BusLock guard(BusMutex());
    const Slot* slot = SlotOf(path);
    return slot && slot->plugged && slot->openFailure == OpenFailure::permissionDenied;
}

int OpenAttempts(const VirtualModule& module)
{
    const BusLock guard(BusMutex());
    const Slot* slot = SlotOf(module);
    return slot ? slot->openAttempts : 0;
}

void SetManualClock(bool manual)
{
    const BusLock guard(BusMutex());
    Bus& bus = TheBus();
    if (manual == bus.manualClock)
        return;
    const std::int64_t now = bus.clock->NowUs();
    if (manual)
        bus.clock = std::make_unique<ManualVirtualClock>(now);
    else
        bus.clock = std::make_unique<SteadyVirtualClock>(now);
    bus.manualClock = manual;
}

bool IsManualClock()
{
    const BusLock guard(BusMutex());
    return TheBus().manualClock;
}

bool AdvanceClock(double ms)
{
    const BusLock guard(BusMutex());
    // The microseconds are truncated toward zero, e.g. 1.5 ms gives 1500 us and 0.0004 ms gives 0.
    return AdvanceClockUs(static_cast<std::int64_t>(ms * 1000.0));
}

bool AdvanceClockUs(std::int64_t us)
{
    const BusLock guard(BusMutex());
    Bus& bus = TheBus();
    // With the real clock there is nothing to step; the false result tells the caller so.
    if (!bus.manualClock)
        return false;
    // The cast holds because manualClock is only true while SetManualClock has installed a
    // ManualVirtualClock.
    static_cast<ManualVirtualClock&>(*bus.clock).AdvanceUs(us);
    // Modules produce right away, so reports due by the new time are queued before this returns.
    ProduceAll();
    return true;
}

std::int64_t NowUs()
{
    const BusLock guard(BusMutex());
    return TheBus().clock->NowUs();
}

void Poll()
{
    const BusLock guard(BusMutex());
    ProduceAll();
}

// The longest queue among the module's live handles, not their sum.
int PendingReports(const VirtualModule& module)
{
    const BusLock guard(BusMutex());
    int pending = 0;
    for (const auto& handle : TheBus().handles)
        if (handle->module == &module && !handle->dead)
            pending = std::max(pending, static_cast<int>(handle->queue.size()));
    return pending;
}

// Dead handles count as well, so drops before an unplug are still reported.
int DroppedReports(const VirtualModule& module)
{
    const BusLock guard(BusMutex());
    int dropped = 0;
    for (const auto& handle : TheBus().handles)
        if (handle->module == &module)
            dropped += handle->dropped;
    return dropped;
}

int OpenHandles(const VirtualModule& module)
{
    const BusLock guard(BusMutex());
    int open = 0;
    for (const auto& handle : TheBus().handles)
        if (handle->module == &module && !handle->dead)
            ++open;
    return open;
}

std::optional<ReadRecord> LastRead()
{
    const BusLock guard(BusMutex());
    return TheBus().lastRead;
}

} // namespace VirtualBus

extern "C" {

// A plain C entry point for code outside this file to ask whether a path is held by another
// program.
int zorvek_virtual_lock_path(const char* path)
{
    const BusLock guard(BusMutex());
    return VirtualBus::IsLockedByOther(path) ? 1 : 0;
}

int zorvek_virtual_access_denied(const char* path)
{
    const BusLock guard(BusMutex());
    return VirtualBus::IsAccessDenied(path) ? 1 : 0;
}

// The bus is always ready, so this and hid_exit only take the lock and succeed.
int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    const BusLock guard(BusMutex());
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    const BusLock guard(BusMutex());
    return 0;
}

// A vendor or product id of 0 matches any module; unplugged ones are left out.
struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                  unsigned short product_id)
{
    const BusLock guard(BusMutex());
    ProduceAll();
    hid_device_info* first = nullptr;
    // Points at the next field of the last entry, so each new entry is appended in slot order
    // without a separate tail pointer.
    hid_device_info** link = &first;
    for (const Slot& slot : TheBus().moduleSlots) {
        const VirtualModule::Config& config = slot.module->Configuration();
        if (!slot.plugged || (vendor_id && vendor_id != config.vendorId) ||
            (product_id && product_id != config.productId))
            continue;
        auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        entry->path = strdup(slot.path.c_str());
        entry->vendor_id = config.vendorId;
        entry->product_id = config.productId;
        entry->serial_number = WideCopy(slot.module->SerialText());
        entry->manufacturer_string = config.manufacturer ? WideCopy(*config.manufacturer) : nullptr;
        entry->product_string = WideCopy(config.product);
#if HID_API_VERSION >= HID_API_MAKE_VERSION(0, 13, 0)
        // The bus type field exists only in newer hidapi headers, hence the version check.
        entry->bus_type = HID_API_BUS_USB;
#endif
        *link = entry;
        link = &entry->next;
    }
    return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs)
{
    const BusLock guard(BusMutex());
    while (devs) {
        hid_device_info* next = devs->next;
        // Every string was made with strdup or calloc, so free releases it; the manufacturer
        // string may be null, which free accepts.
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path)
{
    const BusLock guard(BusMutex());
    // Producing first lets a module whose restart time has passed be back on the bus before its
    // path is looked up.
    ProduceAll();
    Slot* slot = SlotOf(path);
    if (slot)
        ++slot->openAttempts;
    if (!slot || !slot->plugged) {
        Fail("no virtual module at this path");
        return nullptr;
    }
    switch (slot->openFailure) {
    case VirtualBus::OpenFailure::none:
        break;
    case VirtualBus::OpenFailure::permissionDenied:
        Fail("Permission denied");
        return nullptr;
    case VirtualBus::OpenFailure::other:
        Fail("the module did not answer the open");
        return nullptr;
    }
    auto handle = std::make_unique<hid_device_>();
    handle->module = slot->module.get();
    TheBus().handles.push_back(std::move(handle));
    return TheBus().handles.back().get();
}

// The nonblocking flag is ignored: hid_read here never waits, it returns 0 when nothing is queued.
int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int /*nonblock*/)
{
    const BusLock guard(BusMutex());
    if (!LiveHandle(dev)) {
        Fail("handle not open or module unplugged");
        return -1;
    }
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    const BusLock guard(BusMutex());
    ProduceAll();
    hid_device_* handle = LiveHandle(dev);
    if (!handle) {
        Fail("handle not open or module unplugged");
        return -1;
    }
    // A null buffer, any length but 65 or a report id other than 0 is refused before the module
    // sees anything.
    if (!data || length != writeLength || data[0] != reportId) {
        Fail("the module takes writes of report id 0 and 64 bytes");
        return -1;
    }
    ModuleScrambler::Report report;
    std::memcpy(report.data(), data, report.size());
    handle->module->Receive(report, TheBus().clock->NowUs());
    // Replies are delivered at once, so a read right after a write finds them without another
    // ProduceAll.
    Deliver(*handle->module);
    if (Slot* slot = SlotOf(*handle->module))
        TakeDeparture(*slot);
    return writeLength;
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length)
{
    const BusLock guard(BusMutex());
    ProduceAll();
    hid_device_* handle = LiveHandle(dev);
    if (!handle) {
        Fail("handle not open or module unplugged");
        return -1;
    }
    if (!data) {
        Fail("no buffer to read into");
        return -1;
    }
    // An empty queue gives 0, the nonblocking hidapi result for "no report yet", not an error.
    if (handle->queue.empty())
        return 0;
    const VirtualModule::SentReport report = handle->queue.front();
    handle->queue.pop_front();
    // A shorter buffer gets the front of the report; the rest of that report is discarded, not
    // kept for the next read.
    const size_t count = std::min(length, report.bytes.size());
    std::memcpy(data, report.bytes.data(), count);
    const Slot* slot = SlotOf(*handle->module);
    // Records when the report was produced and when it was read, on the bus clock, for tests to
    // measure the delay.
    TheBus().lastRead = VirtualBus::ReadRecord{slot ? slot->path : std::string(), report.producedUs,
                                               VirtualBus::NowUs()};
    return static_cast<int>(count);
}

// Closing a pointer that is not in the list does nothing; a known handle is destroyed and its
// queued reports with it.
void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
    const BusLock guard(BusMutex());
    auto& handles = TheBus().handles;
    handles.erase(std::remove_if(handles.begin(), handles.end(),
                                 [dev](const auto& handle) { return handle.get() == dev; }),
                  handles.end());
}

// The device argument is not used: the text is the bus's last failure from any call, or null when
// there was none since Reset.
HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* /*dev*/)
{
    const BusLock guard(BusMutex());
    const Bus& bus = TheBus();
    return bus.hasError ? bus.lastError.c_str() : nullptr;
}

} // extern "C"

// The device's pauses between requests, on the bus clock. With the manual
// clock the modules' time moves only as the test steps it, so a pause is
// over at once; with the real clock the thread sleeps instead of spinning,
// which leaves the processor to other programs.
void ZorvekLinkDelayMs(int ms)
{
    // A delay of 0 or less returns at once with either clock.
    if (ms <= 0 || VirtualBus::IsManualClock())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
