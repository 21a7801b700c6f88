#pragma once

#include <QJsonObject>
#include <QString>

class ZorvekDRV;

struct ModuleListing;

// What zorvek88-cmd prints: results on stdout, diagnostics on stderr, each
// a whole line. Text lines show control characters escaped ("\n", "\x1b":
// config/controltext.h), so that a name or a file name cannot break or
// colour them; JSON output escapes them on its own.

// A line on stdout as it is: a JSON document, or a text escaped already.
void PrintLine(const QString& line);
// Error lines name the program as it was called (zorvek88-cmd, or
// zorvek88-cmd-sim for the same tool on the virtual bus).
void SetProgramName(const QString& name);
// "<program>: <text>" on stderr.
void PrintError(const QString& text);
// The text of the last PrintError since the start; empty when none.
QString LastError();
// A line on stderr without the program name (progress, warnings).
void PrintNote(const QString& text);

// One --list line.
QString ListingLine(const ModuleListing& module);

// The live state of device's module as text lines (the JSON object is
// the core's StatusObject()).
QString StatusText(const ZorvekDRV& device);
