# Precompiled headers: Qt's, QCustomPlot's (which pulls in the whole of Qt
# Core, Gui, Widgets and PrintSupport) and QtTest's headers are
# parsed once per kind of target instead of once per source file. Each kind
# has one owner that builds the header; the other targets of that kind reuse
# it, which needs the same compile options, so the kinds follow what the
# targets link:
#   core      the core, the controller, the virtual bus, the command line
#   window    the window and the programs on it
#   coretest  the core's tests (QtTest without widgets)
#   test      the window's tests
# ZORVEK88_PCH=OFF builds without them (the sources do not depend on them);
# so do the libFuzzer builds, whose instrumented libraries differ in options.
option(ZORVEK88_PCH "Precompiled headers for Qt, QCustomPlot and QtTest" ON)
if(ZORVEK88_FUZZ)
  set(ZORVEK88_PCH OFF)
endif()

set(ZORVEK88_PCH_CORE
    <QByteArray> <QCoreApplication> <QElapsedTimer> <QFile> <QFileInfo> <QObject> <QSettings>
    <QString> <QStringList> <QTimer> <QVariant> <QVector> <QtGlobal>
    <algorithm> <cmath> <cstdint> <cstring> <functional> <memory> <optional> <vector>)
set(ZORVEK88_PCH_HEADERS_core ${ZORVEK88_PCH_CORE})
set(ZORVEK88_PCH_HEADERS_window <qcustomplot.h> ${ZORVEK88_PCH_CORE})
set(ZORVEK88_PCH_HEADERS_coretest ${ZORVEK88_PCH_CORE} <QTest> <QSignalSpy>)
set(ZORVEK88_PCH_HEADERS_test <qcustomplot.h> ${ZORVEK88_PCH_CORE} <QTest> <QSignalSpy>)
# Not the Python module: pybind11's headers cost their time in what they
# instantiate, not in parsing, and its precompiled header costs each file
# (even an empty one) seconds to load.

# zorvek88_precompile(<kind> <owner> [<target>...]): the owner builds the
# kind's precompiled header, the other targets reuse it.
function(zorvek88_precompile kind owner)
  if(NOT ZORVEK88_PCH)
    return()
  endif()
  target_precompile_headers(${owner} PRIVATE ${ZORVEK88_PCH_HEADERS_${kind}})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endforeach()
endfunction()
