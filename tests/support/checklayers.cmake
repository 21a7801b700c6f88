# cmake -DSOURCE_DIR=<tree> -P checklayers.cmake
# Fails when a core or control file includes what lies above it (a front end,
# the virtual module, or a header of Qt Gui, Widgets or PrintSupport), when
# the core includes the control layer, when device/ or motion/ include the
# firmware layer above them, or when config/ includes from the device layers
# above it.

set(problems "")

# Adds each #include of the folders' files that matches pattern to problems.
function(find_includes pattern)
  foreach(dir ${ARGN})
    file(GLOB files ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
    foreach(file ${files})
      file(STRINGS ${file} lines REGEX "^ *#include")
      foreach(line ${lines})
        if(line MATCHES "${pattern}")
          file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
          string(APPEND problems "  ${name}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

# The core includes neither the folders above it nor Qt's GUI modules.
find_includes("#include *[<\"](app|cli|python|sim|tests|Qt(Gui|Widgets|PrintSupport))/|#include *[<\"](ui_|mainwindow\\.h|appglobals\\.h)|#include *<Q(Widget|MainWindow|MessageBox|FileDialog|Painter|Pixmap|Image|Color|Font)>"
              config device motion firmware control)
# control/ sits on the core: the folders below it never include it.
find_includes("#include *[<\"]control/" device motion firmware)
# firmware/ sits on the device: the device never calls into it.
find_includes("#include *[<\"]firmware/" device motion)
# config/ is the bottom layer: it includes nothing of the device above it.
find_includes("#include *[<\"](device|motion|firmware|control)/" config)

if(problems)
  message(FATAL_ERROR "A layer includes from above it:\n${problems}")
endif()
message(STATUS "Layers OK")
