#pragma once

#include <QString>

// Why a file the call is to write cannot be written, or "" when it can: the
// folder must exist (none is created) and take new files, and an existing
// file must be a writable file. Checked before any module is touched, so
// that a bad path never leaves a module half changed.
QString OutputPathProblem(const QString& path);

#include <functional>

// Writes path anew through write(name), which writes a file of that name:
// into a new file beside it, which then takes path's place, so nothing of
// an older file survives and a failed write leaves the older file as it
// was. Returns why it failed, or "".
QString WriteFreshFile(const QString& path, const std::function<bool(const QString&)>& write);
