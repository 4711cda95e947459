# Run by cpack once it has written the archive: writes it again from the
# staged files, in sorted order and each with one fixed time, so that two
# builds of one commit pack the same entries the same way whenever and
# wherever they are built. The time is SOURCE_DATE_EPOCH when it is set,
# else the time of the checkout's last commit, else 1980-01-01 (the earliest
# a ZIP entry can hold); it is written as UTC.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${CPACK_XKZ_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch 315532800)
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a whole number of seconds: ${epoch}")
endif()
# The staged folder is the archive's one top folder.
get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
file(GLOB_RECURSE entries RELATIVE "${parent}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
set(list_file "${parent}/${top}.entries")
list(JOIN entries "\n" text)
file(WRITE "${list_file}" "${text}\n")
execute_process(COMMAND touch -h -d "@${epoch}" ${entries} WORKING_DIRECTORY "${parent}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not set the times of the staged files")
endif()
# zip, not CPack's own writer: that one also stores each file's access and
# change times, which no one can fix. -X leaves every such extra field out,
# so an entry holds only its time (in UTC) and its mode; -D leaves out
# folder entries, which unpacking makes anyway.
foreach(archive ${CPACK_PACKAGE_FILES})
  file(REMOVE "${archive}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC zip -q -X -D "${archive}" -@
    INPUT_FILE "${list_file}" WORKING_DIRECTORY "${parent}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not write ${archive} again (zip ${failed})")
  endif()
endforeach()
