#pragma once

#include <QString>

// What went wrong with a call on the module, for the front end to report:
// the kind picks its exit status or exception, the message says it in one
// line (without the program's name).
struct SessionError
{
    enum class Kind
    {
        none,
        ambiguous, // several modules and none chosen
        noModule,  // none found, the chosen one not found, unusable, or lost
        failed,    // the module did not answer, or an operation failed
    };

    Kind kind = Kind::none;
    QString message;

    explicit operator bool() const { return kind != Kind::none; }
};
