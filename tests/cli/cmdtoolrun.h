#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// zorvek88-cmd-sim run as a process: its exit status and output.
struct Run
{
    int exitCode = -1;
    QString out;
    QStringList errLines;
};

// program run with arguments; the environment entries are "NAME=value".
inline Run RunProgram(const QString& program, const QStringList& arguments,
                      const QStringList& environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errLines =
        QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

// The virtual module's settings (ZORVEK88_SIM_...) go in environment.
inline Run RunTool(const QStringList& arguments, const QStringList& environment = {})
{
    return RunProgram(ZORVEK88_CMD_SIM, arguments, environment);
}

// The same, with no file of the tool growing past 512 bytes: a write beyond
// fails as on a full disk (the shell ignores SIGXFSZ for it).
inline Run RunToolOnAFullDisk(const QStringList& arguments, const QStringList& environment = {})
{
    return RunProgram(
        "/bin/sh",
        QStringList{"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", ZORVEK88_CMD_SIM} +
            arguments,
        environment);
}
