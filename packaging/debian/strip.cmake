# Run by CPack on the staged files before it packs them: strips the programs
# as Debian's own tools do, which also drops the .comment and .note sections
# that a stripped program has no use for.
file(GLOB staged_programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program ${staged_programs})
  file(READ ${program} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(
      COMMAND ${CPACK_ZORVEK88_STRIP} --remove-section=.comment --remove-section=.note ${program}
      RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "Stripping ${program} failed: ${result}")
    endif()
  endif()
endforeach()
if(NOT staged_programs)
  message(FATAL_ERROR "No programs staged in ${CPACK_TEMPORARY_DIRECTORY}")
endif()
