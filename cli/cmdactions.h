#pragma once

#include "cmdoptions.h"
#include "cmdprompt.h"
#include "cmdresults.h"

#include "config/settingscheck.h"
#include "control/modulesession.h"

#include <QVector>

#include <memory>

class Logger;

// Carries out one call's actions in their fixed order: first what needs no
// module, then the firmware, settings writes, reads, faults, the driver,
// motion, recording, the status, and the restart last of all. Each action
// is a procedure of the module session; this turns its outcome into lines
// and the exit status. The first failure ends the call.
class CmdActions
{
public:
    // logger: where the log lines go (null: nowhere).
    CmdActions(const CmdRequest& request, Logger* logger);
    // Runs the actions; with --json, the one JSON object goes out at the end.
    int Run();

private:
    int RunActions();
    // Every file the call writes, before anything else happens.
    int CheckOutputPaths();
    // A settings file's problems: those with a key as "<file>: <line>"
    // (or, for --check-settings, as results), those of the whole file on
    // stderr.
    int SettingsFileRefused(const QString& file);
    int List();
    int CheckSettings();
    int UpdateFirmware();
    int Record();
    int Status();
    // Ends one action: its outcome's lines, and its result line committed
    // when it was done.
    int Finished(const char* option, const Outcome& outcome);

    const CmdRequest& request;
    Logger* logger;
    CmdPrompt prompt;
    CmdResults results;
    std::unique_ptr<ModuleSession> session;
};
