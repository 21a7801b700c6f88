#pragma once

// The few places where Qt 5.15 and Qt 6 differ, each behind one small helper,
// so that the same sources build with either (CMake option ZORVEK88_QT_MAJOR).
// Qt Core only: the core uses these too. The window's helpers are in
// app/qtcompatwidgets.h.

#include <QSettings>
#include <QtGlobal>

namespace QtCompat {

// Qt 6 reads and writes INI files as UTF-8 only; Qt 5 reads them as Latin-1 unless told.
inline void UseUtf8(QSettings& settings)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    settings.setIniCodec("UTF-8");
#else
    Q_UNUSED(settings);
#endif
}

} // namespace QtCompat
