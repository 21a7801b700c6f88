#include "boundmodule.h"

#include "bindingerror.h"
#include "modulethread.h"
#include "pyconversion.h"
#include "qtapplication.h"

#include "control/sessiontiming.h"
#include "device/driverstatustexts.h"
#include "device/modulestatus.h"
#include "device/realtimecsv.h"
#include "device/realtimerecorder.h"
#include "device/zorvekdrv.h"

#include <algorithm>
#include <vector>

namespace py = pybind11;

namespace {
// The window's voltage and temperature are the middle mean of five reports.
constexpr int statusReports = RTDataRecord::historyLength;

// The modules open now, for the interpreter's exit.
std::vector<BoundModule*>& OpenModules()
{
    static std::vector<BoundModule*> open;
    return open;
}

double Rounded(double value, double scale)
{
    return qRound(value * scale) / scale;
}
} // namespace

int WaitMilliseconds(double seconds, const char* call, const char* what)
{
    const std::optional<int> ms = SessionTiming::WaitMs(seconds);
    if (!ms)
        throw BindingError(BindingError::Kind::Usage,
                           QString("%1: %2 must be a number of seconds above 0 and at most %3, "
                                   "not %4")
                               .arg(call, what)
                               .arg(SessionTiming::longestWaitSeconds)
                               .arg(seconds));
    return *ms;
}

void BoundModule::CloseAll()
{
    while (!OpenModules().empty())
        OpenModules().back()->Close();
}

BoundModule::BoundModule(const std::optional<std::string>& wanted)
{
    EnsureApplication();
    auto opening = std::make_unique<BindingSession>(&prompt);
    opening->Connect(wanted ? QString::fromStdString(*wanted) : QString());
    serial = opening->Serial();
    // The name, as zorvek88-cmd --status reads it, and the stream from
    // now on, which the module's thread takes in from then on.
    bool bootloader = false;
    opening->Run("opening", [&bootloader](ModuleSession& s) {
        bootloader = s.InBootloader();
        if (bootloader)
            return Outcome::Success();
        if (Outcome failed = s.ReadName())
            return failed;
        return s.WaitForRealTime(0);
    });
    session = std::move(opening);
    OpenModules().push_back(this);
}

BoundModule::~BoundModule()
{
    Close();
}

// Nothing of this module carries over to the next one opened.
void BoundModule::Close()
{
    if (!session)
        return;
    std::vector<BoundModule*>& open = OpenModules();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // Shuts the link on the module's thread and gives the module back to
    // the process; a stream of it ends.
    std::unique_ptr<BindingSession> ending = std::move(session);
    ending.reset();
}

BindingSession& BoundModule::Session(const char* during)
{
    if (!session)
        throw BindingError(BindingError::Kind::Usage, "the module is closed", serial);
    session->ThrowIfLost(during);
    return *session;
}

void BoundModule::StopMotion()
{
    if (!session || session->Lost())
        return;
    Run("stop on leaving the with block", [](ModuleSession& s) { return s.StopMotion(); });
}

std::string BoundModule::Repr() const
{
    return QString("<zorvek88.Module serial=%1 %2>")
        .arg(serial.isEmpty() ? "None" : "'" + serial + "'", IsOpen() ? "open" : "closed")
        .toStdString();
}

QJsonObject BoundModule::NewestStatus(const char* call)
{
    ModuleFeed& feed = Session(call).Feed();
    if (!feed.Status().value("bootloader_mode").toBool()) {
        // The window's voltage and temperature are the middle mean of five reports.
        const auto limit = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(SessionTiming::firstReportsMs);
        bool enough = false;
        if (!WaitCheckingSignals([&](std::chrono::milliseconds slice) {
                enough = feed.WaitForCount(statusReports, slice);
                return enough || feed.Lost() || feed.Closed() ||
                       std::chrono::steady_clock::now() >= limit;
            }))
            throw py::error_already_set();
        Session(call);
        if (!enough)
            throw BindingError(BindingError::Kind::Timeout,
                               QString("%1: module %2 sent no real-time data").arg(call, serial),
                               serial);
    }
    return feed.Status();
}

QString BoundModule::Name()
{
    return NewestStatus("name").value("name").toString();
}

QString BoundModule::FirmwareVersion()
{
    return NewestStatus("firmware_version").value("firmware_version").toString();
}

py::dict BoundModule::Status()
{
    static const QSet<QString> measured{"supply_voltage_v", "temperature_c", "motor_current_a"};
    return ToPython(NewestStatus("status()"), measured);
}

qint64 BoundModule::Record(const QString& path, double seconds)
{
    const int durationMs = WaitMilliseconds(seconds, "record()", "seconds");
    ModuleSession::Recording recording;
    Run("record()", [&](ModuleSession& s) {
        recording = s.Record(path, durationMs);
        if (recording.outcome.kind == Outcome::Kind::lost)
            recording.outcome.message +=
                QString(" (%1 reports written to %2)").arg(recording.rows).arg(path);
        return recording.outcome;
    });
    return recording.rows;
}

// --- The stream ---------------------------------------------------------------

QStringList ReportFields()
{
    return RealTimeCsvColumns();
}

// In the CSV's column order and with its rounding; the fault flags as a
// number rather than the CSV's "0x%X" text, the inputs as booleans.
py::tuple ReportValues(double seconds, const RTDataRecord& rt)
{
    return py::make_tuple(Rounded(seconds, 1000.0), Rounded(rt.FilteredVoltage, 10.0),
                          Rounded(rt.FilteredTemperature, 10.0), Rounded(rt.MotorCurrent, 1000.0),
                          rt.DriverStatus, DriverStatusText(rt.DriverStatus).toStdString(),
                          rt.FaultFlags, rt.InpBootloaderOverride, rt.InpSleep, rt.InpStep,
                          rt.InpDir, rt.InpBIN1, rt.InpBIN2, rt.InpEndSwitch, rt.DriverMode,
                          rt.CurrentPosition, rt.CurrentSpeed, rt.TickRate);
}

ReportStream::ReportStream(BoundModule& module, std::optional<double> timeout)
    : module(module), serial(module.Serial()),
      timeoutMs(WaitMilliseconds(timeout.value_or(1.0), "stream()", "timeout"))
{
    BindingSession& s = module.Session("stream()");
    feed = s.SharedFeed();
    start = ModuleFeed::Now();
    // From the call on: what waits on the link from before it is taken in
    // first and passed over.
    s.Run("stream()", [this](ModuleSession& core) {
        if (Outcome refused = core.RefuseInBootloader())
            return refused;
        if (Outcome failed = core.WaitForRealTime(0))
            return failed;
        core.Controller().Device().USBRXTimerHandler();
        next = feed->NextNumber();
        return Outcome::Success();
    });
}

py::object ReportStream::Next()
{
    ModuleFeed::Report report;
    ModuleFeed::Take taken = ModuleFeed::Take::waiting;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!WaitCheckingSignals([&](std::chrono::milliseconds slice) {
            taken = feed->TakeNext(next, report, lost, slice);
            return taken != ModuleFeed::Take::waiting || std::chrono::steady_clock::now() >= limit;
        }))
        throw py::error_already_set();
    switch (taken) {
    case ModuleFeed::Take::taken:
        break;
    case ModuleFeed::Take::closed:
        throw BindingError(BindingError::Kind::Usage, "the module is closed", serial);
    case ModuleFeed::Take::lost:
        throw BindingError(BindingError::Kind::Lost,
                           QString("module %1 was lost during stream()").arg(serial), serial);
    case ModuleFeed::Take::waiting:
        throw BindingError(BindingError::Kind::Timeout,
                           QString("stream(): module %1 sent no real-time data in %2 s")
                               .arg(serial)
                               .arg(timeoutMs / 1000.0),
                           serial);
    }
    // The time column rises by at least a millisecond, as in the CSV.
    const double seconds = qMax(report.monotonicSeconds - start, lastSeconds + 0.001);
    lastSeconds = seconds;
    // Kept for the process's life: a static py::object would be released
    // after the interpreter has gone.
    static const py::object* reportType =
        new py::object(py::module_::import("zorvek88.report").attr("Report"));
    py::object made = (*reportType)(*ReportValues(seconds, report.rt));
    made.attr("monotonic_s") = report.monotonicSeconds;
    return made;
}

std::string ReportStream::Repr() const
{
    return QString("<zorvek88.ReportStream serial='%1' lost=%2>")
        .arg(serial)
        .arg(lost)
        .toStdString();
}
