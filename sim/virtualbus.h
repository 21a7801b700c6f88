#pragma once

// The virtual HID bus. Linking zorvek88_virtual_hid instead of hidapi-hidraw
// gives the application these hidapi functions over VirtualModule objects:
//
//   hid_enumerate      lists every plugged module, also one that is held open
//                      (as Linux hidraw does); path "virtual:N"; vendor and
//                      product ids, serial text, manufacturer (may be NULL)
//                      and product string from the module's Config
//   hid_free_enumeration
//   hid_open_path      a handle with its own input queue; NULL for a path not
//                      plugged, or when the module is set to refuse opening
//                      (SetOpenFailure). Opening never fails because another
//                      program holds the module (see zorvek_virtual_lock_path)
//   hid_set_nonblocking  0; reads never block on this bus either way
//   hid_write          65 (report id 0 + 64 bytes) or -1: unplugged or closed
//                      handle, another length, or a report id other than 0
//   hid_read           64 (a report, oldest first), 0 when nothing is
//                      pending, -1 once the module was unplugged
//   hid_close
//   hid_init, hid_exit return 0; hid_error the last failure or NULL.
//
// Each handle's queue holds at most 63 reports; when it is full, the newest
// report is dropped (the kernel's ring). Every call above first lets each
// module produce what is due up to the bus clock's "now", so a module
// streams every 10 ms of its clock: in real time with the default clock,
// step by step with the manual clock.
//
// Every call here and each hid_* function holds the bus's lock, so that
// modules may be driven from several threads (the Python module gives each
// open module a thread of its own). A caller that uses a VirtualModule
// directly from another thread holds BusMutex() meanwhile.

#include "virtualclock.h"
#include "virtualmodule.h"

#include <hidapi/hidapi.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace VirtualBus {

// The bus's lock (recursive): held by every call of the bus.
std::recursive_mutex& BusMutex();

constexpr int queueCapacity = 63;
constexpr const char* pathPrefix = "virtual:";

// Plugs in a new module; the bus owns it until Reset. A Config without a
// serial gets one made from the module's number, different for each module.
VirtualModule& Plug(const VirtualModule::Config& config = {});
// Pulls the module out: it leaves the enumeration, its open handles read
// and write -1 from now on (they still need hid_close), its stream stops.
// A module restarting on its own (command 2) leaves the same way and comes
// back by itself VirtualModule::restartDelayUs of bus time later; Unplug
// during that time keeps it out.
void Unplug(VirtualModule& module);
// Plugs the same module in again, under the same path, with its identity,
// stored name, live values and received record; it streams again only when
// asked. On a plugged module this is an unplug followed by a plug.
void Replug(VirtualModule& module);
bool IsPlugged(const VirtualModule& module);
// Every module of the bus, plugged or not, in the order they were plugged.
std::vector<VirtualModule*> Modules();
std::string Path(const VirtualModule& module);
// Removes all modules; handles still open go dead (-1) until closed. The
// numbering starts again at 0; the clock keeps its kind and time.
void Reset();

// Another program holds the module's advisory lock.
void HoldLock(VirtualModule& module, bool held);
bool IsLockedByOther(const char* path);

// How hid_open_path fails for a module that is listed: not at all, for want
// of permission (a hidraw node the user may not open, as without the udev
// rule), or for another reason.
enum class OpenFailure
{
    none,
    permissionDenied,
    other
};
void SetOpenFailure(VirtualModule& module, OpenFailure failure);
bool IsAccessDenied(const char* path);
// The calls of hid_open_path for the module's path so far, failed or not.
int OpenAttempts(const VirtualModule& module);

// The bus clock. With the manual clock, time moves only by AdvanceClock,
// which then produces everything that has become due. Switching keeps the
// time continuous.
void SetManualClock(bool manual);
bool IsManualClock();
// Returns false (and does nothing) unless the manual clock is in use.
bool AdvanceClock(double ms);
bool AdvanceClockUs(std::int64_t us);
std::int64_t NowUs();
// Produces what is due now, for a bench that wants reports queued without
// reading them.
void Poll();

// Reports waiting in the fullest open handle of the module, and the reports
// dropped so far because a handle's queue was full.
int PendingReports(const VirtualModule& module);
int DroppedReports(const VirtualModule& module);
int OpenHandles(const VirtualModule& module);

// The report the last successful hid_read returned: when the module produced
// it and when it was read (bus clock), for latency measurements.
struct ReadRecord
{
    std::string path;
    std::int64_t producedUs = 0;
    std::int64_t readUs = 0;
};
std::optional<ReadRecord> LastRead();

} // namespace VirtualBus

// The advisory lock of a virtual path: 0 free, 1 held by another program.
// Virtual paths ("virtual:N") are no device nodes, so the device code cannot
// flock them; for such a path it asks here instead. The real executable
// links hidapi-hidraw and not this library, so declare it weak there:
//   extern "C" int zorvek_virtual_lock_path(const char*) __attribute__((weak));
// and call it only when the symbol is present (it is whenever the hid_*
// functions come from this bus, which defines both in one object file).
extern "C" int zorvek_virtual_lock_path(const char* path);

// Whether the user may open a virtual path: 1 when the module is set to
// refuse opening for want of permission, else 0. Where the device code asks
// the file system about a hidraw node, it asks here about a virtual path; the
// same weak declaration applies.
extern "C" int zorvek_virtual_access_denied(const char* path);
