#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct ModuleListing;

// What zorvek88-cmd prints: results on stdout, diagnostics on stderr, each
// a whole line.
void PrintLine(const QString& line);
// "zorvek88-cmd: <text>" on stderr.
void PrintError(const QString& text);
// A line on stderr without the program name (progress, warnings).
void PrintNote(const QString& text);

// Why an open may have failed, for the error line: " (permission denied:
// see README, 'Using a real module')" where the node refuses this user.
QString OpenFailureHint(const QByteArray& path);

// One --list line.
QString ListingLine(const ModuleListing& module);

// The live state of the connected module as one JSON object with stable
// keys (units in the key names), and the same as text lines.
QJsonObject StatusObject();
QString StatusText();
