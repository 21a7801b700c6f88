#include "cmdmain.h"

#include "cmdactions.h"
#include "cmdoptions.h"
#include "cmdoutput.h"
#include "exitcodes.h"

#include "device/logger.h"
#include "device/productinfo.h"
#include "device/zorvekdrv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

int RunCommandLine()
{
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = QFileInfo(arguments.value(0, "zorvek88-cmd")).fileName();
    const CmdParse parse = ParseCommandLine(arguments);
    if (!parse.error.isEmpty()) {
        PrintError(parse.error);
        return ExitCode::badUsage;
    }
    const CmdRequest& request = parse.request;
    if (request.help) {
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
            QFile file(request.logFile);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
                PrintError("cannot write the log file " + request.logFile + ": " +
                           file.errorString());
                return ExitCode::badUsage;
            }
        }
        logger = std::make_unique<Logger>(nullptr, request.logFile);
        if (request.verbose)
            QObject::connect(logger.get(), &Logger::lineWritten,
                             [](const QString& line) { PrintNote(line); });
        zorvekDrv.logger = logger.get();
        logger->write("Command line started: " + appTitle);
    }

    CmdActions actions(request);
    const int code = actions.Run();
    zorvekDrv.logger = nullptr;
    zorvekDrv.prompt = nullptr;
    return code;
}
