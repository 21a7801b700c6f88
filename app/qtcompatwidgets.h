#pragma once

// The window's differences between Qt 5.15 and Qt 6, each behind one small
// helper (the core's are in config/qtcompat.h).

#include <QGuiApplication>
#include <QtGlobal>

namespace QtCompat {

// Qt 6 always scales to the screen's DPI by unrounded factors; Qt 5 does only when told.
// Call before the application object exists.
inline void SetHighDpiDefaults()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    QGuiApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#endif
}

} // namespace QtCompat
