/*
 * Turns a control-layer Outcome into what the command line shows and the status it exits with.
 * Reported prints each note first, then, for an outcome that is not done, builds one error line
 * with ErrorLine and maps its kind through ExitCodeOf.
 */
#include "cmdoutcome.h"

#include "cmdoutput.h"
#include "exitcodes.h"

namespace {
// Refused, timed-out and failed kinds leave the switch and reach the final return, so they exit
// with ExitCode::failed.
int ExitCodeOf(Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::done:
        return ExitCode::done;
    case Outcome::Kind::ambiguous:
    case Outcome::Kind::badSettings:
    case Outcome::Kind::badPath:
        return ExitCode::badUsage;
    case Outcome::Kind::noModule:
    case Outcome::Kind::heldHere:
    case Outcome::Kind::lost:
        return ExitCode::noModule;
    case Outcome::Kind::refused:
    case Outcome::Kind::timedOut:
    case Outcome::Kind::failed:
        break;
    }
    return ExitCode::failed;
}

QString ErrorLine(const Outcome& outcome, const QString& option)
{
    switch (outcome.kind) {
    case Outcome::Kind::ambiguous:
        return outcome.message + ": choose one with --serial";
    case Outcome::Kind::lost:
        // A lost module names the option it was running, as "<message> during <option>", instead
        // of putting the option in front.
        return option.isEmpty() ? outcome.message : outcome.message + " during " + option;
    default:
        break;
    }
    // Only kinds other than ambiguous and lost reach here, and only they can get the boot loader
    // hint after the "option: message" line.
    QString line = option.isEmpty() ? outcome.message : option + ": " + outcome.message;
    switch (outcome.bootloader) {
    case Outcome::Bootloader::none:
        break;
    case Outcome::Bootloader::restart:
        line += "; its firmware is current: start it with --restart";
        break;
    case Outcome::Bootloader::updateFirmware:
        line += "; bring its firmware up with --update-firmware --yes";
        break;
    }
    return line;
}
} // namespace

int Reported(const Outcome& outcome, const QString& option)
{
    for (const QString& note : outcome.notes)
        PrintNote("note: " + (option.isEmpty() ? note : option + " " + note));
    if (outcome.Done())
        return ExitCode::done;
    PrintError(ErrorLine(outcome, option));
    return ExitCodeOf(outcome.kind);
}
