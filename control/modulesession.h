#pragma once

#include "outcome.h"

#include "config/records.h"
#include "control/modulecontroller.h"
#include "device/operatorprompt.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Logger;

// A script's hold on one module, for the command line and the Python
// module alike: picks the module, connects it, and runs the procedures a
// script runs around the controller's actions (read the module before
// acting, move and wait for arrival, set home, record, update the firmware,
// write and verify, save) while the event loop runs. Each procedure returns
// what happened as an Outcome; nothing is printed here. The operator's
// boxes go to the front end's prompt; the log lines to the controller's
// logger.
//
// The records are the connection's: each connection starts from the
// defaults, and a reply of the module is taken as a read, never as a
// change of mode (only a load or a write changes one).
class ModuleSession : public QObject
{
    Q_OBJECT
public:
    // prompt: where the device object's boxes go (null: nowhere).
    explicit ModuleSession(OperatorPrompt* prompt = nullptr);
    ~ModuleSession() override;

    ModuleController& Controller() { return *controller; }
    const ModuleController& Controller() const { return *controller; }

    // Where the log lines go (null: nowhere); kept across a reopened link.
    void SetLogger(Logger* newLogger);

    // --- The link ---------------------------------------------------------------
    // Agree to a firmware update the module's state asks for on the next
    // connection (the command line's --update-firmware --yes).
    void SetAgreeToUpdate(bool agree) { prompt.agree = agree; }
    // Picks the module (the only one, or the one with serial, in any case)
    // and connects. A firmware update agreed to may restart the module on
    // the way (see Restarting()); one that failed is an error.
    Outcome Connect(const QString& serial);
    // True when the last connection ended with the module restarting for or
    // after a firmware update: Reconnect() waits for it.
    bool Restarting() const { return restarting; }
    // After the module restarted: waits for it to leave the bus and come
    // back, then connects again.
    Outcome Reconnect(int timeoutMs);
    // The question the module's state raised on the last connection (only
    // ever about its firmware), or "".
    const QString& FirmwareQuestion() const { return prompt.lastQuestion; }

    // Runs the event loop until done() holds. False after timeoutMs, when
    // the module was lost on the way or when the wait was interrupted.
    bool WaitFor(const std::function<bool()>& done, int timeoutMs);
    // Ends the wait running now, from any thread (a script's Ctrl-C): the
    // procedure returns, having stopped what it set going (a move stops as
    // with the window's Stop). Interrupted() holds until ClearInterrupt(),
    // which the front end calls before its next procedure.
    void Interrupt() { interrupted = true; }
    bool Interrupted() const { return interrupted; }
    void ClearInterrupt() { interrupted = false; }
    // Real-time reports taken in since the last connection.
    int RealTimeReports() const { return realTimeReports; }
    bool Lost() const;
    bool InBootloader() const;
    const QString& Serial() const { return serial; }

    // --- Reading ------------------------------------------------------------------
    // Refused for a module in its boot loader (with what would bring it out).
    Outcome RefuseInBootloader() const;
    // The module's values (0x81, 0x87, 0xC0) into the working records, once
    // a connection: what an action that decides by the modes or sends the
    // whole record starts from. A file loaded over them stays.
    Outcome ReadValues();
    // The same, read now whatever was read before.
    Outcome ReadValuesNow();
    Outcome ReadName();
    // Asks for the real-time stream (once a connection) and waits for count
    // more reports.
    Outcome WaitForRealTime(int count);
    // The name and enough reports for the filtered voltage and temperature;
    // a module in its boot loader has only its identity. What has queued on
    // the bus is taken in first, so the status is the newest there is.
    Outcome ReadStatus();
    // Takes in what has queued on the bus, then waits until arrived() holds
    // (a consumer of realTimeReport() has what it waits for); timed out when
    // no report came within timeoutMs.
    Outcome WaitForReports(const std::function<bool()>& arrived, int timeoutMs);

    // --- Actions --------------------------------------------------------------------
    // One action that needs nothing but sending, refused in the boot loader.
    Outcome Send(void (ModuleController::*action)());
    struct StepSpeed
    {
        Outcome outcome;
        int produced = 0; // the speed the step clock makes, signed
    };
    // The step generator, where the window's step control is usable by the
    // module's own modes; a speed outside the range is held, with a note.
    StepSpeed SetStepSpeed(int stepsPerS);
    // "Set zero" as the window's button: refused where the position page is
    // disabled; a target other than 0 that the module holds goes to 0 first
    // (177 with the module's own profile and flags), then 179.
    Outcome SetHome();
    struct Move
    {
        Outcome outcome;
        qint32 target = 0; // the target sent, within the soft limits
    };
    // The target (held within the soft limits, with a note) goes out with
    // the speed profile in force; with wait, returns once the motor stands
    // there. timeoutMs: the longest wait, or none for what the profile takes
    // with room.
    Move MoveTo(qint32 position, bool wait, std::optional<int> timeoutMs);
    // The duties (percent) at frequency (Hz), where the window's PWM
    // controls are usable by the module's modes; the controller's PWM()
    // holds what was given.
    Outcome SetPwm(int dutyA, int dutyB, int frequency);
    Outcome Restart();
    // Stops the motor as the window's Stop key does, by the mode the module
    // reports (ModuleController::StopForReportedMode): the step speed to 0,
    // the trajectory stopped (178) or the PWM duties to 0. For a script that
    // ends in a failure.
    Outcome StopMotion();

    // --- Recording ------------------------------------------------------------------
    struct Recording
    {
        Outcome outcome;
        qint64 rows = 0;
        qint64 dropped = 0; // reports the host missed between the first and the last
        double seconds = 0; // how long it ran
    };
    // The real-time stream into a CSV file for durationMs, once the filtered
    // values stand.
    Recording Record(const QString& path, int durationMs);

    // --- Firmware -------------------------------------------------------------------
    // Brings the firmware up to the version carried: the link is opened
    // anew with the update agreed to (unless it was on this connection),
    // then the restarts are waited for and the new firmware is checked.
    // Done with "nothing to update" when the module's state raised no
    // question on connecting.
    Outcome UpdateFirmware();

    // --- Settings -------------------------------------------------------------------
    // A settings file checked as one to apply: its problems by key.
    static Outcome CheckSettingsFile(const QString& path);
    // A checked file onto the module's values (a key it lacks keeps the
    // module's value); what a change of mode asks for is sent.
    Outcome LoadSettingsFile(const QString& path);
    // Whether the last file loaded held trajectory keys.
    bool LoadedTrajectory() const { return loadedTrajectory; }
    // "Write values to driver" and its check: the working driver values
    // (128, then 192 and 130), with trajectory the working trajectory as
    // the position panel sends it (177, carrying the target the module
    // holds: a write never moves the motor); then the module is read back
    // and every field that did not take is named. shownAs: what the
    // messages call the settings.
    Outcome WriteSettings(const QString& shownAs, bool trajectory);
    // LoadSettingsFile, then WriteSettings with the trajectory when the
    // file holds trajectory keys.
    Outcome WriteSettingsFile(const QString& path);
    // The name alone, written as the window writes it (128, 192, 130).
    Outcome WriteName(const QString& name);
    // The module's values, read now, saved as a fresh settings file.
    Outcome SaveSettingsFile(const QString& path);

signals:
    // One more real-time report is in the device object's RTData().
    void realTimeReport();
    // Writing firmware: percent of the image sent.
    void firmwareProgress(int percent);

private:
    ZorvekDRV& Device() const { return controller->Device(); }
    // Boxes go to the front end; the one question is answered by the agreement.
    struct Prompt : OperatorPrompt
    {
        void information(const QString& title, const QString& text) override;
        void warning(const QString& title, const QString& text) override;
        bool question(const QString& title, const QString& text) override;

        OperatorPrompt* frontEnd = nullptr;
        bool agree = false;
        bool asked = false;
        QString lastQuestion;
    };

    Outcome ConnectTo();
    // Shuts the link and connects the same module again.
    Outcome Reopen();
    // A procedure's end: lost when the module left on the way.
    Outcome Checked(Outcome outcome) const;
    Outcome LostDuring() const;
    Outcome NoReply(const QString& what) const;
    // Why the last check before sending refused the working driver values.
    QString ValuesNotWritten() const;
    // The target the module holds, where it can be known: the one this
    // connection sent, or where the motor stands (or runs on its own in
    // auto-run mode). Refused while it moves to a target set elsewhere.
    Outcome HeldTarget(qint32& target);

    Prompt prompt;
    std::unique_ptr<ModuleController> controller;
    QByteArray path;
    QString serial;
    QString product;
    int realTimeReports = 0;
    bool restarting = false;
    bool valuesRead = false;
    bool streamAsked = false;
    bool loadedTrajectory = false;
    std::optional<qint32> targetSent;
    std::atomic<bool> interrupted{false};
    Logger* logger = nullptr;
    QSet<int> repliesSeen;
};
