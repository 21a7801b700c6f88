#pragma once

#include "cmdoptions.h"
#include "cmdprompt.h"
#include "cmdresults.h"

#include "config/settingscheck.h"
#include "control/modulecontroller.h"
#include "control/modulesession.h"

#include <QVector>

#include <memory>

// Carries out one call's actions in their fixed order: first what needs no
// module, then the firmware, settings writes, reads, faults, the driver,
// motion, recording, the status, and the restart last of all. The first
// failure ends the call with its exit status.
class CmdActions
{
public:
    // Every action goes to the module through controller, as the window's do.
    CmdActions(const CmdRequest& request, ModuleController& controller);
    // Runs the actions; with --json, the one JSON object goes out at the end.
    int Run();

private:
    int RunActions();
    // Every file the call writes, before anything else happens.
    int CheckOutputPaths();
    // A settings file's problems: those of the check, and a file that holds
    // no settings at all. Problems of the whole file go to stderr.
    QVector<SettingsProblem> SettingsFileProblems(const QString& file);
    int List();
    int CheckSettings();
    int UpdateFirmware();
    // Progress of an image write on stderr, in steps of a tenth.
    void ShowUpdateProgress();
    int WriteSettings();
    int SetName();
    int GetSettings();
    int Home();
    int Speed();
    int Position();
    int Pwm();
    int Record();
    int Status();
    // One action of the controller that needs no more than sending.
    int Send(const char* option, void (ModuleController::*action)());
    // The module's driver values into the working records, once a call:
    // an action that sends the whole record (or decides by the modes)
    // starts from what the module holds, as the window does.
    bool ModuleValuesRead();
    // Ends one module action: a module lost on the way becomes its error;
    // otherwise what the action holds back as its result goes out.
    int Checked(const char* option, int exitCode);
    // A reply that did not come: one line on stderr, unless the module was
    // lost (Checked() says so). Returns the exit status for it.
    int NoReply(const QString& what);
    // Asks for the real-time stream once and waits for count more reports.
    bool WaitForRealTime(int count, int timeoutMs);
    // Why the last check before sending refused the working record.
    QString ValuesNotWritten() const;
    bool InBootloader() const;
    int RefuseInBootloader(const char* option);

    const CmdRequest& request;
    ModuleController& controller;
    CmdPrompt prompt;
    CmdResults results;
    std::unique_ptr<ModuleSession> session;
    bool streamAsked = false;
    bool settingsLoaded = false;
    bool valuesRead = false;
    int progressShown = -1;
};
