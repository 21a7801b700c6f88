/*
 * Parses the tool's arguments into a CmdRequest and builds its help text from one table of
 * options. Each table entry pairs its names with a setter that checks the value and fills the
 * request, returning an error text or an empty one. ParseCommandLine walks the arguments, taking
 * long options with "=value" or the next argument and short ones alone or grouped, and stops at
 * the first error; it then checks which options go together and that something is to be done.
 * HelpText formats the same table, so a new option appears in both.
 */
#include "cmdoptions.h"

#include "config/settingslimits.h"
#include "control/sessiontiming.h"
#include "device/reportlayout.h"

#include <QTextStream>

#include <functional>
#include <optional>

namespace {
// One option of the table: names, the name of its value (empty for a flag),
// its help line, and what it sets. A setter returns an error text or "".
struct Option
{
    // Find compares this against a single character, so only one-letter names can be found.
    const char* shortName; // without the dash, or nullptr
    const char* longName;  // without the dashes
    const char* valueName; // nullptr for a flag
    const char* help;
    // Called with an empty value for a flag.
    std::function<QString(CmdRequest&, const QString&)> set;
};

// Parses into a 64-bit number first so out-of-range text is refused rather than wrapped; " 70 " in
// -100..100 gives 70, "3.5" fails. On error *value is left unchanged.
QString Integer(const QString& text, const char* what, int minimum, int maximum, int* value)
{
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok || number < minimum || number > maximum)
        return QString("%1 must be a whole number from %2 to %3, not '%4'")
            .arg(what)
            .arg(minimum)
            .arg(maximum)
            .arg(text);
    *value = int(number);
    return {};
}

// A step speed beyond the step clock would need a period under one tick.
constexpr int stepClockHz = int(ModuleClock::stepClockHz);
// --position accepts -positionLimit to positionLimit.
constexpr int positionLimit = ValueLimits::positionRange;
using ValueLimits::pwmDutyRange;
using ValueLimits::pwmFrequencyMaximum;
using ValueLimits::pwmFrequencyMinimum;
// The upper bound for --seconds.
constexpr int longestRecordSeconds = SessionTiming::longestWaitSeconds;
// Help lines start in this column and wrap before helpWidth.
constexpr int helpColumn = 30;
constexpr int helpWidth = 79;

const std::vector<Option>& Options()
{
    // Built once on first use; Find returns pointers into it, valid for the program's life.
    static const std::vector<Option> options = {
        {"h", "help", nullptr, "show this help and exit",
         [](CmdRequest& r, const QString&) {
             r.help = true;
             return QString();
         }},
        {nullptr, "version", nullptr, "show the program version and exit",
         [](CmdRequest& r, const QString&) {
             r.version = true;
             return QString();
         }},
        {nullptr, "list", nullptr,
         "list the modules found: serial, product, firmware version, application or boot loader",
         [](CmdRequest& r, const QString&) {
             r.list = true;
             return QString();
         }},
        {"d", "serial", "SERIAL", "the module to use (needed when more than one is plugged in)",
         [](CmdRequest& r, const QString& v) {
             // A serial that is blank after trimming is refused.
             r.serial = v.trimmed();
             return r.serial.isEmpty() ? QString("--serial needs a serial number") : QString();
         }},
        {"s", "status", nullptr, "print one snapshot of the module's live state",
         [](CmdRequest& r, const QString&) {
             r.status = true;
             return QString();
         }},
        {nullptr, "json", nullptr,
         "print one JSON object on stdout: the status, or each action's result",
         [](CmdRequest& r, const QString&) {
             r.json = true;
             return QString();
         }},
        {nullptr, "record", "FILE.csv",
         "write every real-time report to a CSV file (needs --seconds)",
         [](CmdRequest& r, const QString& v) {
             r.recordFile = v;
             return QString();
         }},
        {nullptr, "seconds", "N", "how long --record records",
         [](CmdRequest& r, const QString& v) {
             bool ok = false;
             r.recordSeconds = v.toDouble(&ok);
             // Written as !(x > 0) so a NaN also fails; 0 stays the "not given" value that
             // CheckCombinations relies on.
             if (!ok || !(r.recordSeconds > 0) || r.recordSeconds > longestRecordSeconds)
                 return QString("--seconds must be a number above 0 and at most %1, not '%2'")
                     .arg(longestRecordSeconds)
                     .arg(v);
             return QString();
         }},
        {nullptr, "get-settings", "FILE.zvs",
         "read the module's driver values, name and trajectory settings into a settings file",
         [](CmdRequest& r, const QString& v) {
             r.getSettingsFile = v;
             return QString();
         }},
        {nullptr, "settings", "FILE.zvs",
         "check a settings file, write it to the module and store it there",
         [](CmdRequest& r, const QString& v) {
             r.settingsFile = v;
             return QString();
         }},
        {nullptr, "check-settings", "FILE.zvs",
         "check a settings file without a module; every problem on its own line",
         [](CmdRequest& r, const QString& v) {
             r.checkSettingsFile = v;
             return QString();
         }},
        {nullptr, "name", "TEXT", "set the module's name (at most 32 bytes)",
         [](CmdRequest& r, const QString& v) {
             // The limit counts UTF-8 bytes, not characters: 20 two-byte characters make 40 bytes
             // and are refused.
             if (v.toUtf8().size() > 32)
                 return QString("--name takes at most 32 bytes, '%1' has %2")
                     .arg(v)
                     .arg(v.toUtf8().size());
             r.name = v;
             return QString();
         }},
        {nullptr, "enable", nullptr, "take the driver out of sleep",
         [](CmdRequest& r, const QString&) {
             r.enable = true;
             return QString();
         }},
        {nullptr, "sleep", nullptr, "put the driver to sleep",
         [](CmdRequest& r, const QString&) {
             r.sleep = true;
             return QString();
         }},
        {nullptr, "speed", "STEPS_PER_S", "step/dir speed, negative for reverse; 0 stops",
         [](CmdRequest& r, const QString& v) {
             int value = 0;
             // The range is plus or minus the step clock in steps per second.
             const QString error = Integer(v, "--speed", -stepClockHz, stepClockHz, &value);
             if (error.isEmpty())
                 r.speed = value;
             return error;
         }},
        {nullptr, "position", "STEPS", "move to this position on the module's trajectory generator",
         [](CmdRequest& r, const QString& v) {
             int value = 0;
             const QString error = Integer(v, "--position", -positionLimit, positionLimit, &value);
             if (error.isEmpty())
                 r.position = value;
             return error;
         }},
        {nullptr, "wait", nullptr, "with --position: return when the module reports arrival",
         [](CmdRequest& r, const QString&) {
             r.wait = true;
             return QString();
         }},
        {nullptr, "stop", nullptr, "stop the trajectory",
         [](CmdRequest& r, const QString&) {
             r.stop = true;
             return QString();
         }},
        {nullptr, "home", nullptr, "take the current position as home (0)",
         [](CmdRequest& r, const QString&) {
             r.home = true;
             return QString();
         }},
        {nullptr, "pwm", "A,B", "DC-motor duties of channels A and B in percent (-100..100)",
         [](CmdRequest& r, const QString& v) {
             // "50,-20" gives a = 50, b = -20; both are stored only when both parse, so pwmA never
             // holds a value without pwmB.
             const QStringList parts = v.split(',');
             int a = 0;
             int b = 0;
             if (parts.size() != 2)
                 return QString("--pwm takes two duties as A,B, not '%1'").arg(v);
             QString error = Integer(parts[0], "--pwm duty A", -pwmDutyRange, pwmDutyRange, &a);
             if (error.isEmpty())
                 error = Integer(parts[1], "--pwm duty B", -pwmDutyRange, pwmDutyRange, &b);
             if (error.isEmpty()) {
                 r.pwmA = a;
                 r.pwmB = b;
             }
             return error;
         }},
        {nullptr, "pwm-frequency", "HZ",
         "with --pwm: the PWM frequency (10..100000, default 20000)",
         [](CmdRequest& r, const QString& v) {
             int value = 0;
             const QString error =
                 Integer(v, "--pwm-frequency", pwmFrequencyMinimum, pwmFrequencyMaximum, &value);
             if (error.isEmpty())
                 r.pwmFrequency = value;
             return error;
         }},
        {nullptr, "reset-faults", nullptr, "clear the module's latched faults",
         [](CmdRequest& r, const QString&) {
             r.resetFaults = true;
             return QString();
         }},
        {nullptr, "restart", nullptr, "restart the module (last of all actions)",
         [](CmdRequest& r, const QString&) {
             r.restart = true;
             return QString();
         }},
        {nullptr, "update-firmware", nullptr,
         "bring the module's firmware up to the version carried; without --yes only say what "
         "would be done",
         [](CmdRequest& r, const QString&) {
             r.updateFirmware = true;
             return QString();
         }},
        {nullptr, "yes", nullptr, "with --update-firmware: do it",
         [](CmdRequest& r, const QString&) {
             r.yes = true;
             return QString();
         }},
        {"v", "verbose", nullptr, "write the log lines to stderr",
         [](CmdRequest& r, const QString&) {
             r.verbose = true;
             return QString();
         }},
        {nullptr, "log", "FILE", "append the log lines to a file",
         [](CmdRequest& r, const QString& v) {
             r.logFile = v;
             return QString();
         }},
    };
    return options;
}

const Option* Find(const QString& argument, bool isLong)
{
    for (const Option& option : Options()) {
        const char* name = isLong ? option.longName : option.shortName;
        if (name && argument == QLatin1String(name))
            return &option;
    }
    return nullptr;
}

// Checks what only makes sense together.
QString CheckCombinations(const CmdRequest& r)
{
    // Each rule refuses an option that is meaningless without its partner; the first broken rule
    // is the only one reported.
    if (r.wait && !r.position)
        return "--wait only goes with --position";
    if (r.pwmFrequency && !r.pwmA)
        return "--pwm-frequency only goes with --pwm";
    if (r.yes && !r.updateFirmware)
        return "--yes only goes with --update-firmware";
    // File and seconds must come both or neither: a file with seconds still 0, or seconds with no
    // file, is refused.
    if (r.recordFile.isEmpty() != (r.recordSeconds == 0.0))
        return "--record FILE.csv and --seconds N go together";
    if (r.enable && r.sleep)
        return "--enable and --sleep exclude each other";
    return {};
}
} // namespace

bool CmdRequest::ChangesModule() const
{
    // --status and --list are not counted as changes.
    return updateFirmware || !settingsFile.isEmpty() || name || !getSettingsFile.isEmpty() ||
           enable || sleep || resetFaults || speed || position || stop || home || pwmA ||
           !recordFile.isEmpty() || restart;
}

bool CmdRequest::NeedsModule() const
{
    return ChangesModule() || status;
}

bool CmdRequest::StatusAlone() const
{
    // True only when --status is asked with no other action.
    return status && !list && checkSettingsFile.isEmpty() && !ChangesModule();
}

bool CmdRequest::HasAction() const
{
    // --help and --version count as actions, so calls with only them are not refused as empty.
    return help || version || list || !checkSettingsFile.isEmpty() || NeedsModule();
}

CmdParse ParseCommandLine(const QStringList& arguments)
{
    CmdParse parse;
    // Sets one option, its value taken from inline, or else from the next argument.
    const auto apply = [&](const Option& option, const QString& shown, int& i,
                           const std::optional<QString>& inline_) {
        QString value;
        if (option.valueName) {
            if (inline_) {
                value = *inline_;
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return QString("%1 needs a value: %2").arg(shown, option.valueName);
            }
        } else if (inline_) {
            return QString("%1 takes no value").arg(shown);
        }
        return option.set(parse.request, value);
    };
    bool optionsEnded = false;
    // Parsing stops at the first error; later arguments are not looked at.
    for (int i = 1; i < arguments.size() && parse.error.isEmpty(); ++i) {
        const QString argument = arguments[i];
        // A lone "-", any operand, and everything after "--" are errors.
        if (optionsEnded || argument == "-" || !argument.startsWith('-')) {
            // The tool takes no operands: "--" only keeps what follows from
            // being read as options.
            parse.error = QString("unexpected argument '%1'").arg(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument.startsWith("--")) {
            // The name is the part before the first '='.
            const QString name = argument.mid(2).section('=', 0, 0);
            std::optional<QString> value;
            if (argument.indexOf('=') > 0)
                value = argument.section('=', 1);
            const Option* option = Find(name, true);
            if (!option)
                parse.error = QString("unknown option '--%1' (see --help)").arg(name);
            else
                parse.error = apply(*option, "--" + name, i, value);
        } else {
            // Short options may be grouped (-vs); one that takes a value takes
            // the rest of the argument (-dSERIAL), or else the next one.
            for (int at = 1; at < argument.size() && parse.error.isEmpty(); ++at) {
                // "-vs" sets -v then -s; "-dABC" gives -d the value "ABC"; "-vd ABC" takes "ABC"
                // from the next argument.
                const QString name = argument.mid(at, 1);
                const Option* option = Find(name, false);
                if (!option) {
                    parse.error = QString("unknown option '-%1' (see --help)").arg(name);
                    break;
                }
                std::optional<QString> value;
                if (option->valueName && at + 1 < argument.size())
                    value = argument.mid(at + 1);
                parse.error = apply(*option, "-" + name, i, value);
                // A value taken from the rest of the argument used it up, so no more letters are
                // read.
                if (value)
                    break;
            }
        }
    }
    if (!parse.error.isEmpty())
        return parse;
    // --help and --version skip the combination and "nothing to do" checks.
    if (!parse.request.help && !parse.request.version) {
        parse.error = CheckCombinations(parse.request);
        if (parse.error.isEmpty() && !parse.request.HasAction())
            parse.error = "nothing to do (see --help)";
    }
    return parse;
}

QString HelpText(const QString& programName)
{
    QString text;
    QTextStream out(&text);
    out << "Usage: " << programName << " [OPTION]...\n"
        << "Configures, moves and watches a Zorvek88 stepper-motor driver module over USB.\n\n";
    for (const Option& option : Options()) {
        // Four spaces stand in for "-h, " so the long names line up.
        QString names = option.shortName ? QString("-%1, ").arg(option.shortName) : "    ";
        names += QString("--%1").arg(option.longName);
        if (option.valueName)
            names += QString(" %1").arg(option.valueName);
        // Names are padded to two columns short of helpColumn; names too long for that put the
        // help on the next line, indented to helpColumn.
        out << "  " << names.leftJustified(helpColumn - 2)
            << (names.size() > helpColumn - 2 ? "\n" + QString(helpColumn, ' ') : "");
        // The help text wrapped into its column.
        int column = helpColumn;
        for (const QString& word : QString(option.help).split(' ')) {
            // A word that would pass helpWidth starts a new indented line, but the first word on a
            // line is always written, however long; at column 75 a five-letter word needs 81 and
            // wraps.
            if (column > helpColumn && column + 1 + word.size() > helpWidth) {
                out << "\n" << QString(helpColumn, ' ');
                column = helpColumn;
            } else if (column > helpColumn) {
                out << ' ';
                ++column;
            }
            out << word;
            column += word.size();
        }
        out << "\n";
    }
    out << "\nSeveral actions may be given in one call. They run in this order, whatever the\n"
           "order given: --list, --check-settings, --update-firmware, --settings, --name,\n"
           "--get-settings, --reset-faults, --enable/--sleep, --stop, --home, --speed,\n"
           "--position, --pwm, --record, --status, --restart.\n\n"
           "Exit status: 0 done; 1 bad usage or a bad settings file; 2 no module, the chosen\n"
           "module not found, or lost during the call; 3 the module refused or an operation\n"
           "failed.\n";
    return text;
}
