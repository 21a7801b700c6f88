/*
 * Maps a SessionError to an exit status: prints its message on stderr, then ambiguous gives
 * badUsage, noModule gives noModule, and anything else gives failed.
 */
#include "sessionfailure.h"

#include "cmdoutput.h"
#include "exitcodes.h"

int Reported(const SessionError& error)
{
    if (!error)
        return ExitCode::done;
    PrintError(error.message);
    switch (error.kind) {
    case SessionError::Kind::ambiguous:
        return ExitCode::badUsage;
    case SessionError::Kind::noModule:
        return ExitCode::noModule;
    case SessionError::Kind::none:
    case SessionError::Kind::failed:
        break;
    }
    return ExitCode::failed;
}
