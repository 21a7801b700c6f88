#pragma once

// Qt values as Python sees them: QString as str (a pybind11 caster), JSON
// objects as dicts.

#include "pybind.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pybind11::detail {
template <> struct type_caster<QString>
{
    PYBIND11_TYPE_CASTER(QString, const_name("str"));
    // A str, or a path object (os.PathLike) as its text.
    bool load(handle source, bool)
    {
        object text = reinterpret_borrow<object>(source);
        if (!isinstance<str>(text) && hasattr(text, "__fspath__"))
            text = text.attr("__fspath__")();
        if (!isinstance<str>(text))
            return false;
        value = QString::fromStdString(text.cast<std::string>());
        return true;
    }
    static handle cast(const QString& text, return_value_policy, handle)
    {
        return str(text.toStdString()).release();
    }
};
} // namespace pybind11::detail

// JSON has one number type: whole numbers become ints, except under the
// keys named real (a measured value that happens to be whole stays a float).
pybind11::dict ToPython(const QJsonObject& object, const QSet<QString>& realKeys);
pybind11::list ToPython(const QStringList& lines);
