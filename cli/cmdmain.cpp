/*
 * Runs the command-line tool once the application object exists: names the program from its first
 * argument, parses the options, answers --help and --version at once, opens a log only when
 * --verbose or --log asks for one, then hands the request to CmdActions and returns its exit code.
 * Parse errors and an unwritable log file end the call with badUsage before any action runs.
 */
#include "cmdmain.h"

#include "cmdactions.h"
#include "cmdoptions.h"
#include "cmdoutput.h"
#include "config/freshfile.h"
#include "exitcodes.h"

#include "device/logger.h"
#include "device/productinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int RunCommandLine()
{
    const QStringList arguments = QCoreApplication::arguments();
    // Only the file name is kept, so "/usr/bin/zorvek88-cmd" gives "zorvek88-cmd"; a missing first
    // argument falls back to the fixed name.
    QString program = QFileInfo(arguments.value(0)).fileName();
    if (program.isEmpty())
        program = "zorvek88-cmd";
    SetProgramName(program);
    const CmdParse parse = ParseCommandLine(arguments);
    if (!parse.error.isEmpty()) {
        PrintError(parse.error);
        return ExitCode::badUsage;
    }
    const CmdRequest& request = parse.request;
    if (request.help) {
        // fputs writes the help as it stands, with no newline added.
        std::fputs(qUtf8Printable(HelpText(program)), stdout);
        return ExitCode::done;
    }
    if (request.version) {
        PrintLine(program + " (" + appTitle + ")");
        return ExitCode::done;
    }

    // The same log lines the window writes, where they were asked for; by
    // default none, and no log.txt.
    std::unique_ptr<Logger> logger;
    if (request.verbose || !request.logFile.isEmpty()) {
        if (!request.logFile.isEmpty()) {
            // The file is opened for appending here only to prove it can be written before the
            // logger exists; the QFile closes when it leaves scope.
            QString problem = AppendPathProblem(request.logFile);
            QFile file(request.logFile);
            if (problem.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Append))
                problem = file.errorString();
            if (!problem.isEmpty()) {
                PrintError("cannot write the log file " + request.logFile + ": " + problem);
                return ExitCode::badUsage;
            }
        }
        // A file the user named is never cut short, whatever its size.
        logger = std::make_unique<Logger>(nullptr, request.logFile, Logger::Size::Kept);
        // With --verbose each line the logger writes is echoed as a note, whether or not a file
        // was named.
        if (request.verbose)
            QObject::connect(logger.get(), &Logger::lineWritten,
                             [](const QString& line) { PrintNote(line); });
    }
    if (logger)
        logger->write("Command line started: " + appTitle);

    // The logger pointer may be null, meaning no log lines are written.
    CmdActions actions(request, logger.get());
    return actions.Run();
}
