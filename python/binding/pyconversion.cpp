/*
 * Turns Qt JSON values into Python objects recursively, with a set of keys whose numbers stay
 * floats, and string lists into lists of str.
 */
#include "pyconversion.h"

#include <QJsonArray>

namespace py = pybind11;

namespace {
py::object ToPython(const QJsonValue& value, bool real)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return py::bool_(value.toBool());
    case QJsonValue::Double: {
        // JSON has one number type; whole numbers are ints in Python.
        const double number = value.toDouble();
        // For example, 3.0 becomes int 3 and 2.5 stays a float, while under a real key 3.0 stays
        // 3.0.
        if (!real && number == double(qint64(number)))
            return py::int_(qint64(number));
        return py::float_(number);
    }
    case QJsonValue::String:
        return py::str(value.toString().toStdString());
    case QJsonValue::Array: {
        py::list list;
        for (const QJsonValue& item : value.toArray())
            list.append(ToPython(item, false));
        return std::move(list);
    }
    case QJsonValue::Object:
        return ToPython(value.toObject(), QSet<QString>());
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return py::none();
}
} // namespace

py::dict ToPython(const QJsonObject& object, const QSet<QString>& realKeys)
{
    py::dict dict;
    for (auto it = object.begin(); it != object.end(); ++it)
        dict[py::str(it.key().toStdString())] = ToPython(it.value(), realKeys.contains(it.key()));
    return dict;
}

py::list ToPython(const QStringList& lines)
{
    py::list list;
    for (const QString& line : lines)
        list.append(py::str(line.toStdString()));
    return list;
}
