#include "boundmodule.h"

#include "bindingerror.h"
#include "pyconversion.h"
#include "qtapplication.h"

#include "control/sessiontiming.h"
#include "device/driverstatustexts.h"
#include "device/logger.h"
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
    // The log lines go to Python's logging, and no file.
    logger = std::make_unique<Logger>(nullptr, QString(), Logger::Size::Kept);
    ForwardToPyLog(*logger);
    session = std::make_unique<BindingSession>(&prompt, logger.get());
    try {
        session->Connect(wanted ? QString::fromStdString(*wanted) : QString());
        serial = session->Serial();
        // The name, as zorvek88-cmd --status reads it, and the stream from
        // now on, so that status() has it at hand.
        if (!session->Core().InBootloader())
            session->Run("opening", [](ModuleSession& s) {
                if (Outcome failed = s.ReadName())
                    return failed;
                return s.WaitForRealTime(0);
            });
    } catch (...) {
        session.reset();
        throw;
    }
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
    session.reset(); // shuts the link and gives the module back to the process
    std::vector<BoundModule*>& open = OpenModules();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

BindingSession& BoundModule::Session(const char* during)
{
    if (!session)
        throw BindingError(BindingError::Kind::Usage, "the module is closed");
    session->ThrowIfLost(during);
    return *session;
}

QString BoundModule::Name()
{
    return Session("name").Core().Controller().Settings().DriverName;
}

QString BoundModule::FirmwareVersion()
{
    const DeviceInfoRecord& info =
        Session("firmware_version").Core().Controller().Device().DeviceInfo();
    return QString::asprintf("0x%02X%02X", info.AppVersionHigh, info.AppVersionLow);
}

py::dict BoundModule::Status()
{
    BindingSession& s = Session("status()");
    if (!s.Core().InBootloader())
        s.Run("status()", [](ModuleSession& core) { return core.ReadStatus(); });
    static const QSet<QString> measured{"supply_voltage_v", "temperature_c", "motor_current_a"};
    return ToPython(StatusObject(s.Core().Controller().Device()), measured);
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
    : module(module), timeoutMs(WaitMilliseconds(timeout.value_or(1.0), "stream()", "timeout"))
{
    BindingSession& s = module.Session("stream()");
    if (s.Core().InBootloader())
        throw BindingError(BindingError::Kind::Failed,
                           "module " + module.Serial() +
                               " is in its boot loader: no real-time data");
    clock.start();
    const ZorvekDRV& device = s.Core().Controller().Device();
    QObject::connect(&s.Core(), &ModuleSession::realTimeReport, &context, [this, &device] {
        // The time column rises by at least a millisecond, as in the CSV.
        const double seconds = qMax(clock.elapsed() / 1000.0, lastSeconds + 0.001);
        lastSeconds = seconds;
        queued.emplace_back(seconds, std::make_shared<RTDataRecord>(device.RTData()));
    });
    s.Run("stream()", [](ModuleSession& core) { return core.WaitForRealTime(0); });
}

py::object ReportStream::Next()
{
    if (queued.empty())
        module.Run("stream()", [this](ModuleSession& s) {
            return s.WaitForReports([this] { return !queued.empty(); }, timeoutMs);
        });
    const auto [seconds, rt] = queued.front();
    queued.pop_front();
    // Kept for the process's life: a static py::object would be released
    // after the interpreter has gone.
    static const py::object* reportType =
        new py::object(py::module_::import("zorvek88.report").attr("Report"));
    return (*reportType)(*ReportValues(seconds, *rt));
}
