#include "boundmodule.h"

#include "bindingerror.h"
#include "pyconversion.h"
#include "qtapplication.h"

#include "config/freshfile.h"
#include "config/trajectorydefaults.h"
#include "control/modulecontroller.h"
#include "device/driverstatustexts.h"
#include "device/modulestatus.h"
#include "device/realtimecsv.h"
#include "device/realtimerecorder.h"
#include "device/zorvekdrv.h"

namespace py = pybind11;

namespace {
constexpr int valuesReplyMs = 2000;
constexpr int firstReportsMs = 1000;
// The window's voltage and temperature are the middle mean of five reports.
constexpr int statusReports = RTDataRecord::historyLength;

BoundModule* current = nullptr;

double Rounded(double value, double scale)
{
    return qRound(value * scale) / scale;
}
} // namespace

BoundModule* BoundModule::Current()
{
    return current;
}

BoundModule::BoundModule(const std::optional<std::string>& wanted)
{
    if (current)
        throw BindingError(
            BindingError::Kind::Usage,
            QString("module %1 is open already: close it first").arg(current->serial));
    EnsureApplication();
    // Made first, so that the firmware check on connecting has its prompt;
    // the name read below is no block of values to start from.
    controller = std::make_unique<ModuleController>(zorvekDrv);
    controller->SetPrompt(&prompt);
    controller->KeepTrajectory(DefaultTrajectorySettings());
    // A script's target and duties go out when they are set, as the
    // window's with its auto updates on; driver values only on a write.
    controller->SetAutoUpdatePosition(true);
    controller->SetAutoUpdatePWM(true);
    session = std::make_unique<BindingSession>();
    session->SetController(controller.get());
    try {
        session->Connect(wanted ? QString::fromStdString(*wanted) : QString());
        serial = session->Serial();
        const bool live = !zorvekDrv.DeviceInfo().BootloaderMode;
        // The name, as zorvek88-cmd --status reads it (the driver values
        // take the window's spaced requests: read when a call needs them).
        if (live && !session->ReadName(valuesReplyMs)) {
            session->ThrowIfLost("opening");
            throw BindingError(BindingError::Kind::Failed,
                               "module " + serial + " did not send its name");
        }
        // The stream from now on, so that status() has it at hand.
        if (live)
            session->AskRealTime();
    } catch (...) {
        session.reset();
        controller->SetPrompt(nullptr);
        controller.reset();
        throw;
    }
    current = this;
}

BoundModule::~BoundModule()
{
    Close();
}

void BoundModule::Close()
{
    if (!session)
        return;
    session.reset(); // shuts the device object down and closes the link
    controller->SetPrompt(nullptr);
    controller.reset();
    zorvekDrv.ForgetModules();
    if (current == this)
        current = nullptr;
}

ModuleController& BoundModule::Controller(const char* during)
{
    Session(during);
    return *controller;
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
    Session("name");
    return zorvekDrv.DriverSettings().DriverName;
}

QString BoundModule::FirmwareVersion()
{
    Session("firmware_version");
    const DeviceInfoRecord& info = zorvekDrv.DeviceInfo();
    return QString::asprintf("0x%02X%02X", info.AppVersionHigh, info.AppVersionLow);
}

py::dict BoundModule::Status()
{
    BindingSession& s = Session("status()");
    if (!zorvekDrv.DeviceInfo().BootloaderMode) {
        // Takes in what has queued since the last call, without waiting.
        zorvekDrv.USBRXTimerHandler();
        const int missing = statusReports - s.RealTimeReports();
        if (missing > 0 && !s.WaitForRealTime(missing, firstReportsMs)) {
            s.ThrowIfLost("status()");
            throw BindingError(BindingError::Kind::Failed,
                               "module " + serial + " sent no real-time data");
        }
        s.ThrowIfLost("status()");
    }
    static const QSet<QString> measured{"supply_voltage_v", "temperature_c", "motor_current_a"};
    return ToPython(StatusObject(), measured);
}

qint64 BoundModule::Record(const QString& path, double seconds)
{
    BindingSession& s = Session("record()");
    if (zorvekDrv.DeviceInfo().BootloaderMode)
        throw BindingError(BindingError::Kind::Failed,
                           "module " + serial + " is in its boot loader: no real-time data");
    if (!(seconds > 0))
        throw BindingError(BindingError::Kind::Usage, "record(): seconds must be above 0");
    // A path that cannot be written is refused before the module is asked for data.
    const QString pathProblem = OutputPathProblem(path);
    if (!pathProblem.isEmpty())
        throw BindingError(BindingError::Kind::Usage,
                           "record(): cannot write " + path + ": " + pathProblem);
    // As the command line: rows start once the filtered values stand.
    const int settling = qMax(0, statusReports - s.RealTimeReports());
    if (!s.WaitForRealTime(settling, firstReportsMs)) {
        s.ThrowIfLost("record()");
        throw BindingError(BindingError::Kind::Failed,
                           "module " + serial + " sent no real-time data");
    }
    RealTimeRecorder recorder;
    if (!recorder.Start(path, RealTimeRecorder::Writing::Fresh))
        throw BindingError(BindingError::Kind::Failed,
                           "cannot write " + path + ": " + recorder.ErrorString());
    QString failure;
    QObject::connect(&recorder, &RealTimeRecorder::writeFailed,
                     [&failure](const QString& message) { failure = message; });
    QObject::connect(&s, &BindingSession::realTimeReport, &recorder,
                     [&recorder] { recorder.Append(zorvekDrv.RTData()); });
    s.WaitFor([&] { return !failure.isEmpty(); }, int(seconds * 1000));
    // A recording without a row fails: an older file stays as it was.
    if (recorder.RowCount() == 0 && !s.Lost())
        recorder.Discard();
    const qint64 rows = recorder.Stop();
    if (!failure.isEmpty())
        throw BindingError(BindingError::Kind::Failed, failure);
    s.ThrowIfLost(QString("record() (%1 reports written to %2)").arg(rows).arg(path));
    if (rows == 0)
        throw BindingError(BindingError::Kind::Failed,
                           "module " + serial + " sent no real-time data");
    return rows;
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
    : module(module), timeoutMs(int(timeout.value_or(1.0) * 1000))
{
    BindingSession& s = module.Session("stream()");
    if (zorvekDrv.DeviceInfo().BootloaderMode)
        throw BindingError(BindingError::Kind::Failed,
                           "module " + module.Serial() +
                               " is in its boot loader: no real-time data");
    clock.start();
    QObject::connect(&s, &BindingSession::realTimeReport, &context, [this] {
        // The time column rises by at least a millisecond, as in the CSV.
        const double seconds = qMax(clock.elapsed() / 1000.0, lastSeconds + 0.001);
        lastSeconds = seconds;
        queued.emplace_back(seconds, std::make_shared<RTDataRecord>(zorvekDrv.RTData()));
    });
    s.AskRealTime();
}

py::object ReportStream::Next()
{
    if (queued.empty()) {
        BindingSession& s = module.Session("stream()");
        // What has queued on the bus first, without waiting.
        zorvekDrv.USBRXTimerHandler();
        if (queued.empty() && !s.WaitFor([this] { return !queued.empty(); }, timeoutMs)) {
            s.ThrowIfLost("stream()");
            throw BindingError(BindingError::Kind::Failed,
                               QString("module %1 sent no real-time data in %2 s")
                                   .arg(module.Serial())
                                   .arg(timeoutMs / 1000.0));
        }
    }
    const auto [seconds, rt] = queued.front();
    queued.pop_front();
    // Kept for the process's life: a static py::object would be released
    // after the interpreter has gone.
    static const py::object* reportType =
        new py::object(py::module_::import("zorvek88.report").attr("Report"));
    return (*reportType)(*ReportValues(seconds, *rt));
}
