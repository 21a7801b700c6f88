#include "bindingsession.h"

#include "bindingerror.h"
#include "pybind.h"

#include "control/modulecontroller.h"
#include "control/modulesession.h"
#include "device/moduleprobe.h"
#include "device/zorvekdrv.h"

namespace py = pybind11;

BindingSession::BindingSession()
{
    Open();
}

BindingSession::~BindingSession() = default;

void BindingSession::Open()
{
    session = std::make_unique<ModuleSession>();
    streamAsked = false;
    connect(session.get(), &ModuleSession::realTimeReport, this, &BindingSession::realTimeReport);
}

void BindingSession::Raise(const SessionError& error) const
{
    switch (error.kind) {
    case SessionError::Kind::none:
        return;
    case SessionError::Kind::ambiguous:
        throw BindingError(BindingError::Kind::ChooseModule, error.message);
    case SessionError::Kind::noModule:
        if (!serial.isEmpty() && Lost()) {
            // The chosen module is not on the bus at all: a serial to look at.
            bool listed = false;
            for (const ModuleListing& module : ListModules(false, 0))
                listed = listed || module.serial.compare(serial, Qt::CaseInsensitive) == 0;
            if (!listed)
                throw BindingError(BindingError::Kind::NotFound, error.message);
        }
        throw BindingError(BindingError::Kind::NoModule, error.message);
    case SessionError::Kind::failed:
        break;
    }
    throw BindingError(BindingError::Kind::Failed, error.message);
}

void BindingSession::Connect(const QString& wanted)
{
    serial = wanted;
    SessionError error;
    {
        // The firmware check may write a whole image: a long call.
        py::gil_scoped_release release;
        error = session->Connect(wanted);
    }
    Raise(error);
    serial = session->Serial();
}

bool BindingSession::Restarting() const
{
    return session->Restarting();
}

void BindingSession::Reconnect(int timeoutMs)
{
    SessionError error;
    {
        py::gil_scoped_release release;
        error = session->Reconnect(timeoutMs);
    }
    Raise(error);
    streamAsked = false;
}

void BindingSession::Reopen()
{
    OperatorPrompt* prompt = zorvekDrv.AttachedPrompt();
    session.reset(); // shuts the device object down, which forgets the prompt
    Open();
    if (controller)
        controller->SetPrompt(prompt);
    Connect(serial);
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

bool BindingSession::ReadDriverValues(int timeoutMs)
{
    py::gil_scoped_release release;
    return session->ReadDriverValues(timeoutMs);
}

bool BindingSession::ReadName(int timeoutMs)
{
    py::gil_scoped_release release;
    return session->ReadName(timeoutMs);
}

void BindingSession::AskRealTime()
{
    if (!streamAsked && controller) {
        controller->EnableRealTimeStream();
        streamAsked = true;
    }
}

bool BindingSession::WaitForRealTime(int count, int timeoutMs)
{
    AskRealTime();
    const int target = RealTimeReports() + count;
    return WaitFor([&] { return RealTimeReports() >= target; }, timeoutMs);
}

int BindingSession::RealTimeReports() const
{
    return session->RealTimeReports();
}

bool BindingSession::Lost() const
{
    return session->Lost();
}
