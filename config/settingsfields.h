#pragma once

// The settings-file keys, once: for each the group and key, the record
// member it stands for, its kind and unit, its valid set, the default of a
// file without it, and how the panels show it. Writing, reading and checking
// a settings file are all driven by this table, and the command line's
// option ranges and the form's ranges are tested against it.

#include "config/records.h"
#include "config/settingslimits.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace SettingsFields {

enum class Kind
{
    Integer,
    Real,
    Boolean,
    Text, // the maximum counts UTF-8 bytes, as the module stores them
};

// Where a field's upper bound comes from: the table, or the front end's
// current limits (the window's workbench mode raises two currents).
enum class Bound
{
    Fixed,
    FullScaleCurrent,
    IdleCurrent,
    ReducedCurrent,
};

// How the panels show a value; a refused key's kept value is logged so.
enum class Shown
{
    Plain,       // as a number or a text
    OneDecimal,  // "15.0"
    TwoDecimals, // "1.50"
    Hex,         // "0x5c", the address box's base 16
    Flag,        // "true" / "false"
};

struct Field
{
    const char* group; // "DriverSettings" or "TrajectorySettings"
    const char* name;  // "StepMode", as the record member is called
    // The record member the key stands for.
    QVariant (*get)(const DriverSettingsRecord&, const TrajectoryData&);
    void (*set)(DriverSettingsRecord&, TrajectoryData&, const QVariant&);
    Kind kind;
    const char* unit; // "A", "us", "degC", "steps/s", ...; empty for none
    double minimum;
    double maximum;
    // The value a file without the key gives, as file text; "-1" for a
    // list index means "not set" (the field keeps its value), nullptr too.
    const char* fallback;
    Shown shown;
    Bound bound;
    // A list index: -1 "is not set" rather than out of range.
    bool isList;
    // Checked before it goes out to the module (command 128 or 177).
    bool isSent;

    QString Key() const; // "DriverSettings/StepMode"
    double Maximum(const SettingsLimits& limits) const;
    // value as its panel shows it ("1.00", "15.0", "0x5c", "true").
    QString Show(const QVariant& value) const;
};

// Every key of a settings file, in the order the program writes them.
const QVector<Field>& All();
// The field of a key, with or without its group; nullptr when there is none.
const Field* Find(const QString& key);
// The texts of a list field's entries, by index, as the setup panel's list
// shows them ("Full-step", "Half step", ...); empty for other fields.
QStringList ListTexts(const Field& field);

} // namespace SettingsFields
