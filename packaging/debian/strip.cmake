# Run by CPack on the staged files before it packs them: strips the programs
# and the Python extensions as Debian's own tools do, which also drops the
# .comment and .note sections that a stripped file has no use for. With one
# package per component, each has its own folder under the staging folder.
file(GLOB_RECURSE staged_files "${CPACK_TEMPORARY_DIRECTORY}/*")
set(stripped 0)
foreach(file ${staged_files})
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(strip_mode)
  if(file MATCHES "\\.so$")
    set(strip_mode --strip-unneeded)
  endif()
  execute_process(
    COMMAND ${CPACK_ZORVEK88_STRIP} ${strip_mode} --remove-section=.comment --remove-section=.note
            ${file}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Stripping ${file} failed: ${result}")
  endif()
  math(EXPR stripped "${stripped} + 1")
endforeach()
if(stripped EQUAL 0)
  message(FATAL_ERROR "No programs staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
