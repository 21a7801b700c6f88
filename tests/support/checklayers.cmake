# cmake -DSOURCE_DIR=<tree> -P checklayers.cmake
# Fails when a core file includes what lies above the core (a front end, the
# virtual module, or a header of Qt Gui, Widgets or PrintSupport), or when
# config/ includes from the device layers above it.

set(core_dirs config device motion firmware control)
# What a core file must not include: the folders above it and Qt's GUI modules.
set(forbidden "#include *[<\"](app|cli|python|sim|tests|Qt(Gui|Widgets|PrintSupport))/|#include *[<\"](ui_|mainwindow\\.h|appglobals\\.h)|#include *<Q(Widget|MainWindow|MessageBox|FileDialog|Painter|Pixmap|Image|Color|Font)>")

set(problems "")
foreach(dir ${core_dirs})
  file(GLOB files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^ *#include")
    foreach(line ${lines})
      if(line MATCHES "${forbidden}")
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        string(APPEND problems "  ${name}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# config/ is the bottom layer: it includes nothing of the device above it.
file(GLOB files ${SOURCE_DIR}/config/*.h ${SOURCE_DIR}/config/*.cpp)
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^ *#include")
  foreach(line ${lines})
    if(line MATCHES "#include *[<\"](device|motion|firmware|control)/")
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      string(APPEND problems "  ${name}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "A layer includes from above it:\n${problems}")
endif()
message(STATUS "Layers OK")
