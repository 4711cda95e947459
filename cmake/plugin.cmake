# What each shipped plug-in says of itself in its version resource.
set(PLUGIN_DESCRIPTION_gyre "Picture clones, mirrors and rotations")
set(PLUGIN_DESCRIPTION_census "System information")
set(PLUGIN_DESCRIPTION_veil "Translucent windows")
set(PLUGIN_DESCRIPTION_casement "Window frame styles, state and menu bar")
set(PLUGIN_DESCRIPTION_lattice "CoreFoundation classes")
set(PLUGIN_DESCRIPTION_tidings "Carbon event classes")
set(PLUGIN_DESCRIPTION_orchard "Mac OS X utility classes")

# add_plugin(NAME SOURCES...): builds NAME.dll, one of the shipped plug-ins
# (XKZ_PLUGINS), whose one export is REALPluginMain, with the frame compiled
# in and a version resource from the project version; written to
# build/plugins/ and installed. A DLL only the tests load is add_test_plugin's.
function(add_plugin name)
  if(NOT name IN_LIST XKZ_PLUGINS OR NOT DEFINED PLUGIN_DESCRIPTION_${name})
    message(FATAL_ERROR "add_plugin(${name}): not a shipped plug-in with a description; "
                        "a DLL for the tests is add_test_plugin(${name} ...)")
  endif()
  set(PLUGIN_NAME ${name})
  set(PLUGIN_DESCRIPTION "${PLUGIN_DESCRIPTION_${name}}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc @ONLY)
  add_library(${name} SHARED ${ARGN} ${CMAKE_CURRENT_BINARY_DIR}/${name}_version.rc)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
  target_link_libraries(${name} PRIVATE frame)
  target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,--exclude-all-symbols)
  install(TARGETS ${name} RUNTIME DESTINATION plugins)
endfunction()

# add_test_plugin(NAME SOURCES...): a plug-in DLL built only for the tests,
# written to build/test-plugins/ and never installed.
function(add_test_plugin name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-plugins)
  target_link_libraries(${name} PRIVATE frame)
  target_link_options(${name} PRIVATE -Wl,--gc-sections -Wl,--exclude-all-symbols)
endfunction()

# add_test_plugin_builds(PREFIX SOURCE MACRO_PREFIX NAME...): one test plug-in
# PREFIX_NAME per NAME, each built from SOURCE with MACRO_PREFIX and NAME in
# capitals defined (badrecord_nolist with FAULT_NOLIST): one way of going
# wrong per DLL.
function(add_test_plugin_builds prefix source macro)
  foreach(name ${ARGN})
    string(TOUPPER ${name} NAME)
    add_test_plugin(${prefix}_${name} ${source})
    target_compile_definitions(${prefix}_${name} PRIVATE ${macro}${NAME})
  endforeach()
endfunction()

# add_host_test(NAME SOURCES...): a GoogleTest program that drives plug-ins
# through the reference host; run by CTest under Wine. PLUGIN_DIR names the
# folder of the built DLLs.
function(add_host_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE refhost gtest gmock gtest_main)
  target_compile_definitions(${name} PRIVATE PLUGIN_DIR="${CMAKE_BINARY_DIR}/plugins"
    TEST_PLUGIN_DIR="${CMAKE_BINARY_DIR}/test-plugins")
  target_compile_options(${name} PRIVATE ${SYSTEM_HEADERS_AFTER})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
endfunction()

# add_plughost_test(NAME REGEX ARGS...): plughost ARGS, passing when its output
# matches REGEX (the documented output, checked on its own JSON line).
function(add_plughost_test name regex)
  add_test(NAME ${name} COMMAND plughost ${ARGN})
  set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${regex}")
endfunction()
