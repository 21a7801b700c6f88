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

class ModuleController;
struct RTDataRecord;

// zorvek88.Module: one open module. The device object is process-wide, so
// one module is open at a time; closing frees it for the next.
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

    pybind11::dict Status();
    QString Serial() const { return serial; }
    QString Name();
    QString FirmwareVersion();
    // Rows written.
    qint64 Record(const QString& path, double seconds);

    BindingPrompt& Prompt() { return prompt; }
    // Where every action of the module becomes commands, as in the window.
    ModuleController& Controller(const char* during);
    // The working settings hold the module's values (or a file loaded over
    // them): a move takes their speed profile, a file with keys left out
    // keeps those values rather than the records' blanks.
    bool valuesRead = false;

    // The module open now, for the interpreter's exit; null when none.
    static BoundModule* Current();

private:
    std::unique_ptr<BindingSession> session;
    std::unique_ptr<ModuleController> controller;
    BindingPrompt prompt;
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

// The report's fields, as the columns of the CSV, and one report as a tuple
// in that order (time in seconds).
QStringList ReportFields();
pybind11::tuple ReportValues(double seconds, const RTDataRecord& rt);
