#pragma once

#include "bindingprompt.h"
#include "bindingsession.h"

#include "pybind.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>
#include <string>

class Logger;
struct RTDataRecord;

// zorvek88.Module: one open module, with its own session (controller and
// device object), settings and streams. Any number may be open at once,
// each on a module of its own; the process's table of held modules refuses
// a second hold on one.
class BoundModule
{
public:
    explicit BoundModule(const std::optional<std::string>& serial);
    ~BoundModule();

    void Close();
    bool IsOpen() const { return session != nullptr; }
    // The open session; raises UsageError when closed, ModuleLostError when
    // the module has gone.
    BindingSession& Session(const char* during);
    // Runs one procedure of the module session (see BindingSession::Run).
    void Run(const char* call, const std::function<Outcome(ModuleSession&)>& procedure)
    {
        Session(call).Run(call, procedure);
    }

    pybind11::dict Status();
    QString Serial() const { return serial; }
    QString Name();
    QString FirmwareVersion();
    // Rows written.
    qint64 Record(const QString& path, double seconds);

    // A settings file was loaded into the working settings (load_settings()).
    bool settingsLoaded = false;

    // Closes every module open now, for the interpreter's exit.
    static void CloseAll();

private:
    BindingPrompt prompt;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<BindingSession> session;
    QString serial;
};

// The iterator stream() returns: every real-time report from the call on,
// queued as it arrives so that a loop that keeps up loses none.
class ReportStream
{
public:
    ReportStream(BoundModule& module, std::optional<double> timeout);
    pybind11::object Next();

private:
    BoundModule& module;
    QObject context; // ends the connection with the stream
    std::deque<std::pair<double, std::shared_ptr<RTDataRecord>>> queued;
    QElapsedTimer clock;
    double lastSeconds = -1;
    int timeoutMs;
};

// A timeout or a length in seconds as milliseconds; UsageError naming call
// for one that is not above 0 and at most a day.
int WaitMilliseconds(double seconds, const char* call, const char* what);

// The report's fields, as the columns of the CSV, and one report as a tuple
// in that order (time in seconds).
QStringList ReportFields();
pybind11::tuple ReportValues(double seconds, const RTDataRecord& rt);
