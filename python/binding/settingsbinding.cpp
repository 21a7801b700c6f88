/*
 * Converts between the settings field table and Python. Each field's kind picks the Python type
 * its value becomes. Python values go back as QVariants, written to an INI file under each field's
 * file key so that the file check and loader see them as they would any file. Settings objects and
 * dicts pass through zorvek88.settings on the Python side.
 */
#include "settingsbinding.h"

#include "config/qtcompat.h"
#include "config/settingscheck.h"
#include "config/settingsfields.h"
#include "pyconversion.h"

#include <QSettings>

namespace py = pybind11;
using SettingsFields::Field;

namespace {
const char* KindName(SettingsFields::Kind kind)
{
    // Text falls out of the switch to the one return, as any value outside the listed cases would.
    switch (kind) {
    case SettingsFields::Kind::Integer:
        return "int";
    case SettingsFields::Kind::Real:
        return "float";
    case SettingsFields::Kind::Boolean:
        return "bool";
    case SettingsFields::Kind::Text:
        break;
    }
    return "str";
}

py::object ToPython(const QVariant& value, SettingsFields::Kind kind)
{
    switch (kind) {
    case SettingsFields::Kind::Integer:
        return py::int_(value.toLongLong());
    case SettingsFields::Kind::Real:
        return py::float_(value.toDouble());
    case SettingsFields::Kind::Boolean:
        return py::bool_(value.toBool());
    case SettingsFields::Kind::Text:
        break;
    }
    return py::str(value.toString().toStdString());
}

// A Python value as the file would hold it; what does not fit its key's
// kind is left for the check to refuse.
QVariant FromPython(const py::handle& value)
{
    // bool is tested before int because Python's bool is a subclass of int; any other type goes in
    // as its str text.
    if (py::isinstance<py::bool_>(value))
        return value.cast<bool>();
    if (py::isinstance<py::int_>(value))
        return value.cast<qlonglong>();
    if (py::isinstance<py::float_>(value))
        return value.cast<double>();
    return QString::fromStdString(py::str(value).cast<std::string>());
}
} // namespace

py::list SettingsFieldTable()
{
    // Default limits give each field's maximum.
    const SettingsLimits limits;
    py::list table;
    for (const Field& field : SettingsFields::All()) {
        py::dict entry;
        entry["name"] = field.name;
        entry["key"] = field.Key().toStdString();
        entry["group"] = field.group;
        entry["kind"] = KindName(field.kind);
        entry["unit"] = field.unit;
        entry["minimum"] = field.minimum;
        entry["maximum"] = field.Maximum(limits);
        entry["is_list"] = field.isList;
        entry["list_texts"] = ToPython(SettingsFields::ListTexts(field));
        table.append(entry);
    }
    return table;
}

py::dict SettingsValues(const DriverSettingsRecord& settings, const TrajectoryData& trajectory)
{
    py::dict values;
    for (const Field& field : SettingsFields::All())
        values[field.name] = ToPython(field.get(settings, trajectory), field.kind);
    return values;
}

void WriteSettingsDict(const py::dict& values, const QString& fileName)
{
    QSettings file(fileName, QSettings::IniFormat);
    QtCompat::UseUtf8(file);
    for (const auto& [name, value] : values) {
        const QString key = QString::fromStdString(py::str(name).cast<std::string>());
        const Field* field = SettingsFields::Find(key);
        // For example, a known name takes its field's key, "Grp/Key" is kept as written, and an
        // unknown "Foo" becomes "DriverSettings/Foo".
        const QString fileKey = field               ? field->Key()
                                : key.contains('/') ? key
                                                    : "DriverSettings/" + key;
        file.setValue(fileKey, FromPython(value));
    }
    // Writes the file now, before the caller checks or loads it.
    file.sync();
}

QStringList SettingsFileProblems(const QString& fileName)
{
    const QVector<SettingsProblem> problems =
        SettingsCheck::CheckSettingsFileToApply(fileName, SettingsLimits());
    QStringList lines;
    for (const SettingsProblem& problem : problems)
        lines.append(SettingsCheck::ProblemLine(problem));
    return lines;
}

py::dict SettingsDict(const py::object& settings)
{
    // An object with as_dict gives its own dict; anything else goes through dict() and the Python
    // side's conversion.
    if (py::hasattr(settings, "as_dict"))
        return settings.attr("as_dict")();
    // Converted as a Settings object converts its values.
    return py::module_::import("zorvek88.settings").attr("_checked_dict")(py::dict(settings));
}

py::object MakeSettings(const py::dict& values)
{
    // The values become keyword arguments of Settings.
    return py::module_::import("zorvek88.settings").attr("Settings")(**values);
}
