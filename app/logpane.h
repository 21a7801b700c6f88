#pragma once

#include "device/logger.h"

#include <QPlainTextEdit>

// Shows every line of the log in pane, from now on, for as long as both live.
inline void ShowLogIn(Logger* logger, QPlainTextEdit* pane)
{
    QObject::connect(logger, &Logger::lineWritten, pane, &QPlainTextEdit::appendPlainText);
}
