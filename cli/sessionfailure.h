#pragma once

#include "control/sessionerror.h"

// A failed session call as the command line shows it: its line on stderr,
// its kind as the exit status. ExitCode::done when there was no error.
int Reported(const SessionError& error);
