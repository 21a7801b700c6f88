#pragma once

#include <QString>

class Logger;

// The logger "zorvek88" of Python's logging: where a script hears what the
// window's operator is told (boxes as warnings) and the log lines (as
// information). Takes the interpreter's lock itself, so it may be called
// while a procedure runs with the lock released.
enum class PyLogLevel
{
    info,
    warning,
};
void PyLog(PyLogLevel level, const QString& text);

// Sends every line logger writes to PyLog as information, without the
// timestamp (logging stamps its own records).
void ForwardToPyLog(Logger& logger);
