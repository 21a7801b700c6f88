/*
 * Sends text to Python's "zorvek88" logger under the interpreter's lock, and hooks a Logger's
 * written lines to it.
 */
#include "pylogging.h"

#include "pybind.h"

#include "device/logger.h"

namespace py = pybind11;

void PyLog(PyLogLevel level, const QString& text)
{
    py::gil_scoped_acquire acquire;
    const py::object logger = py::module_::import("logging").attr("getLogger")("zorvek88");
    // The text goes in as the argument of "%s", so a percent sign in it is not read as a format.
    logger.attr(level == PyLogLevel::warning ? "warning" : "info")("%s", text.toStdString());
}

void ForwardToPyLog(Logger& logger)
{
    QObject::connect(&logger, &Logger::lineWritten, [](const QString& line) {
        // "yyyy.MM.dd. hh:mm:ss text": the text after the two stamp fields.
        PyLog(PyLogLevel::info, line.section(' ', 2));
    });
}
