#pragma once

#include <QString>

// Product name and version: window title, About pane, first log line, and
// what the command line prints for --version.
extern const QString appTitle;
