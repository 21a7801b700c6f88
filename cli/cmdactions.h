#pragma once

#include "cmdoptions.h"
#include "cmdprompt.h"
#include "cmdsession.h"

#include <memory>

class ZorvekDRV;

// Carries out one call's actions in their fixed order: first what needs no
// module, then the firmware, settings writes, reads, faults, the driver,
// motion, recording, the status, and the restart last of all. The first
// failure ends the call with its exit status.
class CmdActions
{
public:
    explicit CmdActions(const CmdRequest& request);
    int Run();

private:
    int List();
    int CheckSettings();
    int UpdateFirmware();
    // Progress of an image write on stderr, in steps of a tenth.
    void ShowUpdateProgress();
    int WriteSettings();
    int SetName();
    int GetSettings();
    int Speed();
    int Position();
    int Pwm();
    int Record();
    int Status();
    // One command of the catalogue that needs no more than sending.
    int Send(const char* option, void (ZorvekDRV::*command)());
    // Runs one module action and turns a module lost on the way into its error.
    int Checked(const char* option, int exitCode);
    // Asks for the real-time stream once and waits for count reports.
    bool WaitForRealTime(int count, int timeoutMs);
    bool InBootloader() const;
    int RefuseInBootloader(const char* option);

    const CmdRequest& request;
    CmdPrompt prompt;
    std::unique_ptr<CmdSession> session;
    bool streamAsked = false;
    bool settingsLoaded = false;
    int progressShown = -1;
};
