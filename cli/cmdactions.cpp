/*
 * Carries out a parsed request by calling the module session and turning each outcome into result
 * lines and an exit code. Run wraps RunActions, which first does the work needing no module
 * (output path checks, --list, --check-settings), returns early if nothing else needs a module,
 * refuses a bad settings file before opening a session, then connects and runs each requested
 * action in a fixed order. Each action's outcome goes through Finished, which commits its result
 * lines under the option's name or discards them and hands back the failure code. The first code
 * other than done ends the chain.
 */
#include "cmdactions.h"

#include "cmdoutcome.h"
#include "cmdoutput.h"
#include "exitcodes.h"

#include "config/freshfile.h"
#include "config/settingscheck.h"
#include "control/sessiontiming.h"
#include "device/moduleprobe.h"
#include "device/modulestatus.h"

namespace {
// Used by --pwm when no --pwm-frequency was given.
constexpr int defaultPwmFrequency = 20000;
// Firmware progress prints one note each time percent / 10 changes; percents 3, 7, 12 give notes
// for 3 and 12 only.
constexpr int progressSteps = 10;
} // namespace

// The results are told whether --json is set and whether --status is the only thing asked
// (StatusAlone).
CmdActions::CmdActions(const CmdRequest& request, Logger* logger)
    : request(request), logger(logger), results(request.json, request.StatusAlone())
{
}

int CmdActions::Run()
{
    const int code = RunActions();
    // Finish gets an empty text on success, otherwise the last error printed.
    results.Finish(code == ExitCode::done ? QString() : LastError());
    return code;
}

int CmdActions::CheckOutputPaths()
{
    // Both the record file and the get-settings file are checked before any listing or module
    // work; an empty path means the option was not given.
    for (const QString& path : {request.recordFile, request.getSettingsFile}) {
        if (path.isEmpty())
            continue;
        const QString problem = OutputPathProblem(path);
        if (!problem.isEmpty()) {
            // The first unwritable path ends the call with badUsage, so no later path is checked.
            PrintError("cannot write " + path + ": " + problem);
            return ExitCode::badUsage;
        }
    }
    return ExitCode::done;
}

int CmdActions::SettingsFileRefused(const QString& file)
{
    const Outcome checked = ModuleSession::CheckSettingsFile(file);
    for (const SettingsProblem& problem : checked.problems) {
        // A problem without a key concerns the whole file and is printed without the file prefix.
        if (problem.key.isEmpty())
            PrintError(SettingsCheck::ProblemLine(problem));
        else
            PrintError(file + ": " + SettingsCheck::ProblemLine(problem));
    }
    // An outcome that tests true here counts as a refused file.
    return checked ? ExitCode::badUsage : ExitCode::done;
}

int CmdActions::Finished(const char* option, const Outcome& outcome)
{
    // The option's dashes are dropped for the result key: "--settings" becomes "settings".
    const int code = Reported(outcome, option);
    if (code != ExitCode::done) {
        // On failure the action's lines are discarded rather than committed, and its code ends the
        // chain.
        results.Discard();
        return code;
    }
    // A message is added only when there is one, but the key is committed either way.
    if (!outcome.message.isEmpty())
        results.Add(QString(option).mid(2), outcome.message);
    results.Commit(QString(option).mid(2));
    return ExitCode::done;
}

int CmdActions::RunActions()
{
    int code = ExitCode::done;
    // Each step assigns code inside its condition, so the failing step's code is what returns.
    if ((code = CheckOutputPaths()) != ExitCode::done)
        return code;
    if (request.list && (code = List()) != ExitCode::done)
        return code;
    if (!request.checkSettingsFile.isEmpty() && (code = CheckSettings()) != ExitCode::done)
        return code;
    // With only --list or --check-settings asked, the call ends here and no session is ever
    // created.
    if (!request.NeedsModule())
        return ExitCode::done;

    // A bad file is refused before any module is touched.
    if (!request.settingsFile.isEmpty() &&
        (code = SettingsFileRefused(request.settingsFile)) != ExitCode::done)
        return code;

    // The session is kept in the member so it outlives this method, and it asks its questions
    // through the prompt.
    session = std::make_unique<ModuleSession>(&prompt);
    session->SetLogger(logger);
    // A module whose firmware is not current is updated while it connects.
    session->SetAgreeToUpdate(request.updateFirmware && request.yes);
    if (request.updateFirmware) {
        QObject::connect(session.get(), &ModuleSession::firmwareProgress, [](int percent) {
            // A function-local static, so it starts at -1 once per program and the first percent
            // always prints.
            static int shown = -1;
            if (percent / progressSteps != shown) {
                shown = percent / progressSteps;
                PrintNote(QString("Writing firmware: %1 %").arg(percent));
            }
        });
    }
    // An empty serial is passed on when --serial was not given.
    if ((code = Reported(session->Connect(request.serial))) != ExitCode::done)
        return code;
    const QString question = session->FirmwareQuestion();
    // Only the part before " Click OK" is shown, as a note pointing to the option.
    if (!question.isEmpty() && !request.updateFirmware)
        PrintNote("note: " + question.section(" Click OK", 0, 0) + " (see --update-firmware)");

    ModuleSession& s = *session;
    // From here any non-zero code ends the chain, as for the Finished calls below.
    if (request.updateFirmware && (code = UpdateFirmware()))
        return code;
    if (!request.settingsFile.isEmpty() &&
        (code = Finished("--settings", s.WriteSettingsFile(request.settingsFile))))
        return code;
    if (request.name && (code = Finished("--name", s.WriteName(*request.name))))
        return code;
    if (!request.getSettingsFile.isEmpty() &&
        (code = Finished("--get-settings", s.SaveSettingsFile(request.getSettingsFile))))
        return code;
    if (request.resetFaults &&
        (code = Finished("--reset-faults", s.Send(&ModuleController::ResetFaults))))
        return code;
    if (request.enable && (code = Finished("--enable", s.Send(&ModuleController::EnableDriver))))
        return code;
    if (request.sleep && (code = Finished("--sleep", s.Send(&ModuleController::SleepDriver))))
        return code;
    if (request.stop && (code = Finished("--stop", s.Send(&ModuleController::StopTrajectory))))
        return code;
    if (request.home && (code = Finished("--home", s.SetHome())))
        return code;
    if (request.speed && (code = Finished("--speed", s.SetStepSpeed(*request.speed).outcome)))
        return code;
    if (request.position &&
        (code = Finished("--position", s.MoveTo(*request.position, request.wait, {}).outcome)))
        return code;
    // The parser sets pwmA and pwmB together, so pwmB holds a value whenever pwmA does.
    if (request.pwmA &&
        (code = Finished("--pwm", s.SetPwm(*request.pwmA, *request.pwmB,
                                           request.pwmFrequency.value_or(defaultPwmFrequency)))))
        return code;
    if (!request.recordFile.isEmpty() && (code = Record()))
        return code;
    if (request.status && (code = Status()))
        return code;
    // Restart runs after every other action, in the order the help text lists.
    if (request.restart && (code = Finished("--restart", s.Restart())))
        return code;
    return ExitCode::done;
}

// --- Without a module ---------------------------------------------------------

int CmdActions::List()
{
    // The listing lines are committed even when none were found; the empty case then ends with
    // noModule.
    const QList<ModuleListing> modules = ListModules(true, SessionTiming::listReplyMs);
    for (const ModuleListing& module : modules)
        results.Add("list", ListingLine(module));
    results.Commit("list");
    if (modules.isEmpty()) {
        PrintError("no Zorvek88 module found");
        return ExitCode::noModule;
    }
    return ExitCode::done;
}

// The problems with keys are the check's result, on stdout; a file that
// cannot be checked at all is an error.
int CmdActions::CheckSettings()
{
    const QString& file = request.checkSettingsFile;
    const Outcome checked = ModuleSession::CheckSettingsFile(file);
    int keyProblems = 0;
    for (const SettingsProblem& problem : checked.problems) {
        // Whole-file problems go to stderr, while problems with a key become the check's result
        // lines.
        if (problem.key.isEmpty()) {
            PrintError(SettingsCheck::ProblemLine(problem));
        } else {
            results.Add("check-settings", file + ": " + SettingsCheck::ProblemLine(problem));
            ++keyProblems;
        }
    }
    if (keyProblems > 0) {
        results.Commit("check-settings");
        // Two key problems give "FILE does not pass the check (2 problems)"; one drops the "s".
        PrintError(QString("%1 does not pass the check (%2 problem%3)")
                       .arg(file)
                       .arg(keyProblems)
                       .arg(keyProblems == 1 ? "" : "s"));
    }
    if (checked)
        return ExitCode::badUsage;
    results.Add("check-settings", file + ": OK");
    results.Commit("check-settings");
    return ExitCode::done;
}

// --- With a module --------------------------------------------------------------

// The device object's check ran on connecting, agreed to only with --yes.
int CmdActions::UpdateFirmware()
{
    const QString question = session->FirmwareQuestion();
    // Without --yes nothing is written: the plan and a hint to rerun are reported as a successful
    // action.
    if (!question.isEmpty() && !request.yes) {
        results.Add("update-firmware",
                    "Would update module " + session->Serial() + ": " + question);
        results.Add("update-firmware", "Nothing was changed; run again with --yes to update.");
        return Finished("--update-firmware", Outcome::Success());
    }
    Outcome updated = session->UpdateFirmware();
    // The command line starts a module in its boot loader with --restart.
    if (updated.Done() && session->InBootloader())
        updated.message.replace("nothing to update.", "nothing to update (--restart starts it).");
    return Finished("--update-firmware", updated);
}

int CmdActions::Record()
{
    const ModuleSession::Recording recording =
        session->Record(request.recordFile, int(request.recordSeconds * 1000));
    // A lost module still gets a note of how many reports reached the file before Finished reports
    // the loss.
    if (recording.outcome.kind == Outcome::Kind::lost)
        PrintNote(QString("Recording stopped: %1 reports written to %2.")
                      .arg(recording.rows)
                      .arg(request.recordFile));
    return Finished("--record", recording.outcome);
}

int CmdActions::Status()
{
    const Outcome read = session->ReadStatus();
    // A failed read is reported as it stands, with no status set.
    if (read)
        return Finished("--status", read);
    const ZorvekDRV& device = session->Controller().Device();
    // The status object is always filled from the device, but in the boot loader the text says
    // there is no live data.
    results.SetStatus(
        StatusObject(device),
        session->InBootloader()
            ? QString("Module %1 is in its boot loader; no live data.").arg(session->Serial())
            : StatusText(device));
    return Finished("--status", read);
}
