#pragma once

#include "bindingprompt.h"
#include "bindingsession.h"
#include "modulefeed.h"

#include "pybind.h"

#include <memory>
#include <optional>
#include <string>

struct RTDataRecord;

// zorvek88.Module: one open module, with its own session (controller and
// device object on a thread of their own), settings and streams. Any number
// may be open at once, each on a module of its own; the process's table of
// held modules refuses a second hold on one. Safe from any thread: calls on
// one module run one at a time, reads of what it sent (status(), a
// stream) need no call.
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
    // Runs one procedure of the module session on the module's thread (see
    // BindingSession::Run).
    void Run(const char* call, const std::function<Outcome(ModuleSession&)>& procedure)
    {
        Session(call).Run(call, procedure);
    }
    // The stop the window's Stop key sends for the mode the module reports
    // (on leaving a with block by an exception).
    void StopMotion();

    pybind11::dict Status();
    QString Serial() const { return serial; }
    QString Name();
    QString FirmwareVersion();
    std::string Repr() const;
    // Rows written.
    qint64 Record(const QString& path, double seconds);

    // A settings file was loaded into the working settings (load_settings()).
    bool settingsLoaded = false;

    // Closes every module open now, for the interpreter's exit.
    static void CloseAll();

private:
    // The status of the newest report, once the filtered values stand.
    QJsonObject NewestStatus(const char* call);

    BindingPrompt prompt;
    std::unique_ptr<BindingSession> session;
    QString serial;
};

// The iterator stream() returns: every real-time report the module's thread
// takes in from the call on, kept for half a minute, so that a loop that
// keeps up on average loses none; lost counts those it fell too far behind for.
class ReportStream
{
public:
    ReportStream(BoundModule& module, std::optional<double> timeout);
    pybind11::object Next();
    quint64 Lost() const { return lost; }
    std::string Repr() const;

private:
    BoundModule& module;
    QString serial;
    std::shared_ptr<ModuleFeed> feed;
    quint64 next = 0;
    quint64 lost = 0;
    double start = 0;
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
