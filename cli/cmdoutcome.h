#pragma once

#include "control/outcome.h"

// An outcome as the command line shows it: its notes on stderr ("note:
// <option> ..."), and when it failed, its line on stderr (prefixed by the
// option, with the option that would bring a module out of its boot loader)
// and its kind as the exit status. ExitCode::done when it was done.
int Reported(const Outcome& outcome, const QString& option = {});
