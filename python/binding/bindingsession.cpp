#include "bindingsession.h"

#include "bindingerror.h"
#include "pybind.h"
#include "pylogging.h"

#include "device/moduleprobe.h"

namespace py = pybind11;

BindingSession::BindingSession(OperatorPrompt* prompt, Logger* logger)
    : session(std::make_unique<ModuleSession>(prompt))
{
    session->SetLogger(logger);
}

BindingSession::~BindingSession() = default;

void LogNotes(const Outcome& outcome, const QString& call)
{
    for (const QString& note : outcome.notes)
        PyLog(PyLogLevel::warning, call + ": " + note);
}

void BindingSession::Raise(const Outcome& outcome, const QString& call) const
{
    const QString prefixed = call.isEmpty() ? outcome.message : call + ": " + outcome.message;
    switch (outcome.kind) {
    case Outcome::Kind::done:
        return;
    case Outcome::Kind::ambiguous:
        throw BindingError(BindingError::Kind::ChooseModule,
                           outcome.message + ": choose one with Module(serial=...)");
    case Outcome::Kind::badSettings:
        throw BindingError(BindingError::Kind::BadSettings, prefixed);
    case Outcome::Kind::badPath:
    case Outcome::Kind::heldHere:
        throw BindingError(BindingError::Kind::Usage, prefixed);
    case Outcome::Kind::lost:
        throw BindingError(BindingError::Kind::Lost,
                           call.isEmpty() ? outcome.message : outcome.message + " during " + call);
    case Outcome::Kind::noModule:
        if (!serial.isEmpty() && Lost()) {
            // The chosen module is not on the bus at all: a serial to look at.
            bool listed = false;
            for (const ModuleListing& module : ListModules(false, 0))
                listed = listed || module.serial.compare(serial, Qt::CaseInsensitive) == 0;
            if (!listed)
                throw BindingError(BindingError::Kind::NotFound, outcome.message);
        }
        throw BindingError(BindingError::Kind::NoModule, outcome.message);
    case Outcome::Kind::refused:
    case Outcome::Kind::timedOut:
    case Outcome::Kind::failed:
        break;
    }
    QString message = prefixed;
    switch (outcome.bootloader) {
    case Outcome::Bootloader::none:
        break;
    case Outcome::Bootloader::restart:
        message += "; its firmware is current: start it with restart()";
        break;
    case Outcome::Bootloader::updateFirmware:
        message += "; bring its firmware up with update_firmware()";
        break;
    }
    throw BindingError(BindingError::Kind::Failed, message);
}

void BindingSession::Connect(const QString& wanted)
{
    serial = wanted;
    Outcome outcome;
    {
        // The firmware check may write a whole image: a long call.
        py::gil_scoped_release release;
        outcome = session->Connect(wanted);
    }
    Raise(outcome, {});
    serial = session->Serial();
}

void BindingSession::Run(const char* call, const std::function<Outcome(ModuleSession&)>& procedure)
{
    Outcome outcome;
    {
        py::gil_scoped_release release;
        outcome = procedure(*session);
    }
    LogNotes(outcome, call);
    Raise(outcome, call);
}

void BindingSession::ThrowIfLost(const QString& during) const
{
    if (Lost())
        throw BindingError(BindingError::Kind::Lost,
                           QString("module %1 was lost during %2").arg(serial, during));
}

bool BindingSession::WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    py::gil_scoped_release release;
    return session->WaitFor(done, timeoutMs);
}
