/*
 * Runs one module's control session on its own thread and turns its results into Python errors.
 * The constructor builds the logger and the ModuleSession on that thread and routes the device's
 * real-time reports into the shared ModuleFeed. Every call goes through OnThread: it takes the
 * recursive call lock via Hold, runs the job on the thread with Ctrl-C mapped to Interrupt, then
 * refreshes the feed's lost flag and status. Connect and Run capture an Outcome there, and Raise
 * maps it to a BindingError kind on the calling thread.
 */
#include "bindingsession.h"

#include "bindingerror.h"
#include "modulefeed.h"
#include "modulethread.h"
#include "pybind.h"
#include "pylogging.h"

#include "device/logger.h"
#include "device/moduleprobe.h"
#include "device/modulestatus.h"

namespace py = pybind11;

BindingSession::BindingSession(OperatorPrompt* prompt)
    : thread(std::make_unique<ModuleThread>()), feed(std::make_shared<ModuleFeed>())
{
    // Built inside a job so the logger and session belong to the module's thread; session is still
    // null here, which the checks in OnThread allow for.
    OnThread([this, prompt] {
        // The log lines go to Python's logging, and no file.
        logger = std::make_unique<Logger>(nullptr, QString(), Logger::Size::Kept);
        ForwardToPyLog(*logger);
        session = std::make_unique<ModuleSession>(prompt);
        session->SetLogger(logger.get());
        ZorvekDRV& device = session->Controller().Device();
        // Every report into the feed as the receive tick takes it in, with
        // the status as of it; the zeroed values a disconnect announces
        // mark the module lost.
        QObject::connect(&device, &ZorvekDRV::newRTDataAvailable, session.get(), [this] {
            const ZorvekDRV& d = session->Controller().Device();
            if (d.IsConnected())
                feed->Add(d.RTData(), StatusObject(d));
            else
                feed->SetLost(true);
        });
    });
}

BindingSession::~BindingSession()
{
    // Closing the feed first wakes any stream or status wait still blocked on it; streams keep the
    // feed alive through their shared_ptr.
    feed->Close();
    try {
        OnThread([this] {
            // The session goes before the logger because it was handed a raw pointer to it.
            session.reset();
            logger.reset();
        });
    } catch (const py::error_already_set&) {
        // A Ctrl-C during the close: the session has ended all the same.
    }
}

std::unique_lock<std::recursive_timed_mutex> BindingSession::Hold()
{
    // Locked with try_lock_for in slices so a Ctrl-C can end the wait; when the wait returns
    // false, the Python error already set propagates. Being recursive, a thread already holding it
    // can run more jobs.
    std::unique_lock<std::recursive_timed_mutex> held(calls, std::defer_lock);
    if (!WaitCheckingSignals(
            [&held](std::chrono::milliseconds limit) { return held.try_lock_for(limit); }))
        throw py::error_already_set();
    return held;
}

void BindingSession::OnThread(const std::function<void()>& job)
{
    const auto held = Hold();
    thread->Run(
        [this, &job] {
            // Cleared first so an interrupt left from an earlier call does not stop this job.
            if (session)
                session->ClearInterrupt();
            job();
            // What a procedure read or changed shows in the next status().
            if (session) {
                const ZorvekDRV& d = session->Controller().Device();
                feed->SetLost(session->Lost());
                feed->SetStatus(StatusObject(d));
            }
        },
        [this] {
            if (session)
                session->Interrupt();
        });
}

bool BindingSession::Lost() const
{
    return feed->Lost();
}

void LogNotes(const Outcome& outcome, const QString& call)
{
    for (const QString& note : outcome.notes)
        PyLog(PyLogLevel::warning, call + ": " + note);
}

void BindingSession::Raise(const Outcome& outcome, const QString& call) const
{
    const QString prefixed = call.isEmpty() ? outcome.message : call + ": " + outcome.message;
    // Passed to every error below except the ambiguous case.
    const QString chosen = serial;
    switch (outcome.kind) {
    case Outcome::Kind::done:
        return;
    case Outcome::Kind::ambiguous:
        throw BindingError(BindingError::Kind::ChooseModule,
                           outcome.message + ": choose one with Module(serial=...)");
    case Outcome::Kind::badSettings:
        throw BindingError(BindingError::Kind::BadSettings, prefixed, chosen);
    case Outcome::Kind::badPath:
    case Outcome::Kind::heldHere:
        throw BindingError(BindingError::Kind::Usage, prefixed, chosen);
    case Outcome::Kind::lost:
        throw BindingError(BindingError::Kind::Lost,
                           call.isEmpty() ? outcome.message : outcome.message + " during " + call,
                           chosen);
    case Outcome::Kind::noModule:
        // If the feed is lost and the chosen serial is not on the bus (compared ignoring case, so
        // "ab12" matches a listed "AB12"), NotFound is raised; otherwise NoModule.
        if (!serial.isEmpty() && Lost()) {
            // The chosen module is not on the bus at all: a serial to look at.
            bool listed = false;
            for (const ModuleListing& module : ListModules(false, 0))
                listed = listed || module.serial.compare(serial, Qt::CaseInsensitive) == 0;
            if (!listed)
                throw BindingError(BindingError::Kind::NotFound, outcome.message, chosen);
        }
        throw BindingError(BindingError::Kind::NoModule, outcome.message, chosen);
    case Outcome::Kind::timedOut:
        throw BindingError(BindingError::Kind::Timeout, prefixed, chosen);
    case Outcome::Kind::refused:
    case Outcome::Kind::failed:
        // These fall through to Failed with a boot-loader hint, e.g. "set_speed(): x; its firmware
        // is current: start it with restart()".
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
    throw BindingError(BindingError::Kind::Failed, message, chosen);
}

void BindingSession::Connect(const QString& wanted)
{
    // Set before connecting so a failure names the wanted serial; replaced below by the one
    // actually connected.
    serial = wanted;
    Outcome outcome;
    QString connected;
    OnThread([&] {
        // The firmware check may write a whole image: a long call.
        outcome = session->Connect(wanted);
        connected = session->Serial();
    });
    if (!connected.isEmpty())
        serial = connected;
    Raise(outcome, {});
}

void BindingSession::Run(const char* call, const std::function<Outcome(ModuleSession&)>& procedure)
{
    Outcome outcome;
    OnThread([&] { outcome = procedure(*session); });
    // Notes are logged before Raise, so they show even when the call fails.
    LogNotes(outcome, call);
    Raise(outcome, call);
}

void BindingSession::ThrowIfLost(const QString& during) const
{
    if (Lost())
        throw BindingError(BindingError::Kind::Lost,
                           QString("module %1 was lost during %2").arg(serial, during), serial);
}
