#pragma once

#include "config/settingscheck.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What a procedure on the module did, for the front end to present: the
// kind picks the command line's exit status or Python's exception, the
// message says it in one line (without the program's name), the notes are
// what the operator is told on the way (a value held within its range, a
// question the module's state raised).
struct Outcome
{
    enum class Kind
    {
        done,        // message: what was done (may be empty)
        ambiguous,   // several modules and none chosen
        noModule,    // none found, the chosen one not found, unusable or in use
        heldHere,    // the chosen module is open already in this process
        lost,        // the module left during the call
        refused,     // the rules (the window's reason) or the module refused
        timedOut,    // the module did not answer, or did not arrive, in time
        failed,      // an operation failed (a file, a firmware update)
        badSettings, // a settings file or object with problems (by key)
        badPath,     // a file that cannot be written, known before anything was done
    };
    // A module in its boot loader: what would bring it out.
    enum class Bootloader
    {
        none,
        restart,        // its firmware is current: a restart starts it
        updateFirmware, // its firmware must be brought up first
    };

    Kind kind = Kind::done;
    QString message;
    QStringList notes;
    QVector<SettingsProblem> problems;
    Bootloader bootloader = Bootloader::none;

    bool Done() const { return kind == Kind::done; }
    explicit operator bool() const { return kind != Kind::done; }

    static Outcome Of(Kind kind, const QString& message)
    {
        Outcome outcome;
        outcome.kind = kind;
        outcome.message = message;
        return outcome;
    }
    static Outcome Success(const QString& message = {}) { return Of(Kind::done, message); }
};
