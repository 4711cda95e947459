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
# string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH when it is set.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP mtime "%Y-%m-%d %H:%M:%S UTC" UTC)

# The staged folder is the archive's one top folder.
get_filename_component(parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
file(GLOB_RECURSE entries RELATIVE "${parent}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
set(list_file "${parent}/${top}.entries")
list(JOIN entries "\n" text)
file(WRITE "${list_file}" "${text}\n")
foreach(archive ${CPACK_PACKAGE_FILES})
  file(REMOVE "${archive}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
    ${CMAKE_COMMAND} -E tar cf "${archive}" --format=zip "--mtime=${mtime}"
    "--files-from=${list_file}"
    WORKING_DIRECTORY "${parent}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not write ${archive} again")
  endif()
  message(STATUS "${archive}: entries sorted, each at ${mtime}")
endforeach()
