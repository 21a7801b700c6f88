#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What one call of zorvek88-cmd asks for. The actions run in a fixed order
// whatever the order given (see CmdActions).
struct CmdRequest
{
    bool help = false;
    bool version = false;
    bool verbose = false;
    QString logFile;

    bool list = false;
    QString serial;
    QString checkSettingsFile;
    bool updateFirmware = false;
    bool yes = false;
    QString settingsFile;
    std::optional<QString> name;
    QString getSettingsFile;
    bool enable = false;
    bool sleep = false;
    bool resetFaults = false;
    std::optional<int> speed;
    std::optional<int> position;
    bool wait = false;
    bool stop = false;
    bool home = false;
    std::optional<int> pwmA;
    std::optional<int> pwmB;
    std::optional<int> pwmFrequency;
    QString recordFile;
    double recordSeconds = 0.0;
    bool status = false;
    bool json = false;
    bool restart = false;

    // True when some action talks to a module.
    bool NeedsModule() const;
    // True when some action other than --status talks to a module (the
    // reads --get-settings and --record included).
    bool ChangesModule() const;
    // True when --status is the only action.
    bool StatusAlone() const;
    // True when some action is asked at all.
    bool HasAction() const;
};

struct CmdParse
{
    CmdRequest request;
    QString error; // empty when the arguments are usable
};

// arguments includes the program name first, as QCoreApplication gives it.
CmdParse ParseCommandLine(const QStringList& arguments);
QString HelpText(const QString& programName);
